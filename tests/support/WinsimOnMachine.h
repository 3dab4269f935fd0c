// winsim placed on a test machine, so that the tests can run it as another program of the machine.
#pragma once

#include "tests/support/ChildPrograms.h"
#include "tools/Execute_2.h"

namespace childprograms {

inline const char16_t* const kWinsim = u"C:\\Tools\\winsim.exe";

// Runs winsim on the machine with the parameters (a Windows command-line tail); its exit code.
inline int RunWinsim(const testsupport::TempMachine& machine, const String& params) {
  auto host = machine.Host(rtl::ToUtf8(kWinsim));
  if (!std::filesystem::exists(host)) Install(machine, rtl::ToUtf8(kWinsim), WINSIM_EXE);
  return executeProgramAndWait(kWinsim, params);
}

}  // namespace childprograms
