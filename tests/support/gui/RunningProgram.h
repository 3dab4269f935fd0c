// A program of the simulated machine started for a screen test without waiting for it (the test
// works its windows meanwhile); waited for with a bound, and ended if the test leaves it running.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/rtl/Strings.h"
#include "platform/win/ProcessRunner.h"

namespace guitest {

class RunningProgram {
 public:
  explicit RunningProgram(const String& commandLine) {
    win::STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!win::CreateProcessW(nullptr, commandLine.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &si,
                             &m_info)) {
      throw std::runtime_error("cannot start " + rtl::ToUtf8(commandLine));
    }
  }
  ~RunningProgram() {
    if (!Ended(std::chrono::milliseconds(0))) {
      win::TerminateProcess(m_info.hProcess, 1);
      win::WaitForSingleObject(m_info.hProcess, win::INFINITE);
    }
    win::CloseHandle(m_info.hProcess);
    win::CloseHandle(m_info.hThread);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Whether it ended within the timeout.
  bool Ended(std::chrono::milliseconds timeout) const {
    return win::WaitForSingleObject(m_info.hProcess, static_cast<win::DWORD>(timeout.count())) == win::WAIT_OBJECT_0;
  }
  // Its process id (the host's).
  win::DWORD ProcessId() const { return m_info.dwProcessId; }
  // Its exit code (STILL_ACTIVE while it runs).
  win::DWORD ExitCode() const {
    win::DWORD code = win::STILL_ACTIVE;
    win::GetExitCodeProcess(m_info.hProcess, &code);
    return code;
  }

 private:
  win::PROCESS_INFORMATION m_info{};
};

}  // namespace guitest
