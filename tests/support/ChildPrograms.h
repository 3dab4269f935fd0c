// The test programs on a test machine, and children of them that end with the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/ProcessRunner.h"
#include "tests/support/TempMachine.h"

namespace childprograms {

inline const char* const kExitWith = "C:\\Program Files\\Test App\\exitwith.exe";
inline const char* const kMapFiles = "C:\\Program Files\\Test App\\mapfiles.exe";

// Places a test program on the machine under a Windows path (a link to the built program).
inline void Install(const testsupport::TempMachine& machine, const std::string& winPath, const char* builtProgram) {
  machine.PlaceProgram(winPath, builtProgram);
}

inline void InstallAll(const testsupport::TempMachine& machine) {
  Install(machine, kExitWith, VORNEL_EXITWITH_HELPER);
  Install(machine, kMapFiles, VORNEL_MAPFILES_HELPER);
}

// A child started through CreateProcessW; ended (if still running) and collected at scope end.
class Child {
 public:
  explicit Child(const String& commandLine) {
    win::STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!win::CreateProcessW(nullptr, commandLine.c_str(), nullptr, nullptr, win::TRUE, win::NORMAL_PRIORITY_CLASS,
                             nullptr, nullptr, &si, &m_info)) {
      throw std::runtime_error("the child did not start");
    }
  }
  ~Child() {
    if (win::WaitForSingleObject(m_info.hProcess, 0) == win::WAIT_TIMEOUT) win::TerminateProcess(m_info.hProcess, 99);
    win::WaitForSingleObject(m_info.hProcess, win::INFINITE);
    win::CloseHandle(m_info.hProcess);
    win::CloseHandle(m_info.hThread);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  win::DWORD Id() const { return m_info.dwProcessId; }
  win::HANDLE Handle() const { return m_info.hProcess; }
  bool Running() const { return win::WaitForSingleObject(m_info.hProcess, 0) == win::WAIT_TIMEOUT; }
  // Waits for the end and gives the exit code.
  win::DWORD Wait() const {
    win::WaitForSingleObject(m_info.hProcess, win::INFINITE);
    win::DWORD code = 0;
    win::GetExitCodeProcess(m_info.hProcess, &code);
    return code;
  }

 private:
  win::PROCESS_INFORMATION m_info{};
};

// A FIFO on the machine, for a child to tell the test that it is ready (or to be released).
class Fifo {
 public:
  Fifo(const testsupport::TempMachine& machine, const std::string& winPath) : m_winPath(winPath) {
    auto host = machine.Host(winPath);
    std::filesystem::create_directories(host.parent_path());
    if (::mkfifo(host.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    m_host = host;
  }
  String WinPath() const { return rtl::FromUtf8(m_winPath); }
  // Waits (at most a minute, a guard against a broken child) until a writer has written a byte.
  bool WaitForByte() const {
    int fd = ::open(m_host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    bool got = ::poll(&p, 1, 60000) == 1 && ::read(fd, &c, 1) == 1;
    ::close(fd);
    return got;
  }
  // Writes a byte and closes: releases a child waiting to read.
  void Release() const {
    int fd = ::open(m_host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      (void)!::write(fd, "G", 1);
      ::close(fd);
    }
  }
  // The same when a reader has it open; never waits for one.
  void ReleaseIfRead() const {
    int fd = ::open(m_host.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      (void)!::write(fd, "G", 1);
      ::close(fd);
    }
  }

 private:
  std::string m_winPath;
  std::filesystem::path m_host;
};

// The exit code of a map-files child that ended by itself (EndByItself), which nothing else gives.
inline constexpr win::DWORD kEndedByItself = 5;

// A child of the map-files program that has mapped the given machine files (each created with
// some content) and is waiting.
class MappingChild {
 public:
  MappingChild(const testsupport::TempMachine& machine, const std::vector<std::string>& files, const std::string& tag)
      : m_ready(machine, "C:\\fifo\\" + tag), m_end(machine, "C:\\fifo\\" + tag + ".end") {
    std::string line = std::string("\"") + kMapFiles + "\" " + rtl::ToUtf8(m_ready.WinPath());
    for (const auto& file : files) {
      if (!std::filesystem::exists(machine.Host(file))) machine.WriteFile(file, "module");
      line += " \"" + file + "\"";
    }
    m_child = std::make_unique<Child>(rtl::FromUtf8(line));
    if (!m_ready.WaitForByte()) throw std::runtime_error("the mapping child did not get ready");
  }
  Child& child() { return *m_child; }
  // Lets the child end by itself and gives its exit code: kEndedByItself when nothing had ended it,
  // else the code it was ended with. Whatever ended it had sent the kill before it returned, and a
  // killed child runs no more code, so unlike Running() this never takes a child being killed for one
  // that lives.
  win::DWORD EndByItself() {
    m_end.ReleaseIfRead();
    return m_child->Wait();
  }

 private:
  Fifo m_ready;
  Fifo m_end;
  std::unique_ptr<Child> m_child;
};

}  // namespace childprograms
