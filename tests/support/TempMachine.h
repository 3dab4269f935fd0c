// A simulated machine in a temporary folder for a test (the simulation's own, shared with the
// benchmarks).
#pragma once

#include "sim/lib/TempMachine.h"

namespace testsupport {
using sim::TempMachine;
}  // namespace testsupport
