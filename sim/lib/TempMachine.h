// A simulated machine in a temporary folder, current for this process while the object lives
// (tests and benchmarks make one each and throw it away). WINSIM_MACHINE names it meanwhile and
// afterwards names what it named before, never the folder that is gone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/Machine.h"

namespace sim {

class TempMachine {
 public:
  explicit TempMachine(const win::MachineSpec& spec = {});
  ~TempMachine();
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::shared_ptr<win::Machine> Machine() const { return win::Machine::Current(); }
  // Host path of a Windows path on drive C (or another drive), e.g. Host("C:\\Windows").
  std::filesystem::path Host(const std::string& winPath) const;
  // Writes a file given by Windows path (creating folders).
  void WriteFile(const std::string& winPath, const std::string& bytes) const;
  // Places a built host program on the machine under a Windows path (a link to it).
  void PlaceProgram(const std::string& winPath, const std::filesystem::path& builtProgram) const;

 private:
  std::filesystem::path m_root;
  std::optional<std::string> m_previousMachine;  // WINSIM_MACHINE before, if it was set
};

}  // namespace sim
