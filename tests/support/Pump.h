// Serving the calling thread's messages in a test until a condition holds.
#pragma once

#include <functional>

namespace testsupport {

// Serves posted and sent messages of the calling thread until `done` answers true, waiting on
// the queue between rounds (no polling loop); false when that has not happened within
// `limitMs` host milliseconds, a bound that only a broken test reaches.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000);

}  // namespace testsupport
