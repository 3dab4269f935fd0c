// Failures that a machine asks for, so that the program's failure paths can be run:
// machine.ini [Failures] names a call with the value 1 (or, for calls that take a record size,
// the sizes that fail, separated by commas).
#pragma once

#include <string>

namespace win {

// True when machine.ini [Failures] holds the key `call` with the value 1 (or "yes", "true").
bool FailureInjected(const std::string& call);
// True when machine.ini [Failures] `call` lists `value` among its comma-separated items.
bool FailureInjectedFor(const std::string& call, long long value);

}  // namespace win
