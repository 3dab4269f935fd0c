// A test machine with the stand-in programs installed, and what the tests look at afterwards.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sim/lib/StandIns.h"
#include "tests/support/TempMachine.h"

namespace simtest {

class StandInMachine : public testsupport::TempMachine {
 public:
  explicit StandInMachine(const win::MachineSpec& spec = {}) : TempMachine(spec) {
    std::string error = sim::InstallStandIns(Root(), SIM_PROGRAMS_DIR);
    if (!error.empty()) throw std::runtime_error(error);
  }
  // Copies a stand-in of C:\winsim to where a medium has it.
  void PlaceProgram(const char* kitName, const std::string& winPath) const {
    if (!sim::CopyMachineFile(rtl::FromUtf8(std::string("C:\\winsim\\") + kitName), rtl::FromUtf8(winPath))) {
      throw std::runtime_error("cannot place " + winPath);
    }
  }
  std::string Journal(const std::string& name = "programs") const {
    std::ifstream in(Root() / "journal" / (name + ".log"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void SetPersonCancels(bool cancels) const { Machine()->SetSetting("Person", "Cancel", cancels ? "1" : "0"); }
};

inline std::string Entry(bool view64, const std::string& key, const char16_t* name) {
  auto v = sim::UninstallEntryString(view64, rtl::FromUtf8(key), name);
  return v ? rtl::ToUtf8(*v) : "<missing>";
}

}  // namespace simtest
