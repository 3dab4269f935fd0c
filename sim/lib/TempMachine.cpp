/*
 * Makes a throwaway simulated machine in a new temporary folder and makes it current for the
 * process; the destructor undoes both. The constructor creates the folder, builds the machine from
 * the spec, saves the old WINSIM_MACHINE value and only then switches to the new machine, so the
 * saved value is never this folder. Host, WriteFile and PlaceProgram turn Windows paths into host
 * paths of the current machine.
 */
#include "sim/lib/TempMachine.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/rtl/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace sim {

TempMachine::TempMachine(const win::MachineSpec& spec) {
  std::string tmpl = (fs::temp_directory_path() / "winsim-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX part of the buffer itself, which is why tmpl.data() is passed and
  // then copied to m_root.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_root = tmpl;
  std::string error = win::Machine::Create(m_root, spec);
  if (!error.empty()) throw std::runtime_error(error);
  if (const char* previous = std::getenv("WINSIM_MACHINE")) m_previousMachine = previous;
  win::Machine::SetCurrent(m_root);
}

TempMachine::~TempMachine() {
  // The machine stops being current before the variable is restored and before its folder is
  // removed, so the current machine never points at a folder that is gone.
  win::Machine::SetCurrent({});
  if (m_previousMachine) {
    setenv("WINSIM_MACHINE", m_previousMachine->c_str(), 1);
  } else {
    unsetenv("WINSIM_MACHINE");
  }
  std::error_code ec;
  // Errors are ignored through ec, so the destructor never throws.
  fs::remove_all(m_root, ec);
}

fs::path TempMachine::Host(const std::string& winPath) const {
  auto host = win::HostPath(rtl::FromUtf8(winPath));
  if (!host) throw std::runtime_error("not a machine path: " + winPath);
  return *host;
}

void TempMachine::WriteFile(const std::string& winPath, const std::string& bytes) const {
  fs::path host = Host(winPath);
  // Only the host form of the path shows which parent folders are missing, so they are created
  // before the write.
  fs::create_directories(host.parent_path());
  if (!win::WriteWholeFile(rtl::FromUtf8(winPath), bytes)) throw std::runtime_error("cannot write " + winPath);
}

void TempMachine::PlaceProgram(const std::string& winPath, const fs::path& builtProgram) const {
  fs::path host = Host(winPath);
  fs::create_directories(host.parent_path());
  // This makes a link to the built program, not a copy; create_symlink throws if something already
  // has that name.
  fs::create_symlink(builtProgram, host);
}

}  // namespace sim
