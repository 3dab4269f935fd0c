// What the fuzz targets share: the libFuzzer entry point each one defines, the check that ends
// the run when a property breaks, and the simulated machine for targets that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/lib/TempMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Prints what broke and aborts, so that the fuzzer keeps the input and replay fails.
[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});

// The machine of this process, made at first use in a temporary folder and removed at exit.
sim::TempMachine& Machine();

// Escapes bytes for a failure message (printable ASCII as it stands, others as \xNN).
std::string Printable(std::string_view bytes);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                     \
  do {                                                    \
    if (!(condition)) ::fuzz::Fail(#condition, (detail)); \
  } while (false)
