// What the engine tests share: a machine with installed programs, a configuration whose lists
// the tests fill, the debug lines captured, a clock that records the worker's pauses, and a
// stand-in for the step kinds that records what ran.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/install_Thread.h"
#include "engine/steps/Processitembase.h"
#include "platform/rtl/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Registry.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"
#include "tools/Mydebugmsg.h"

namespace enginetest {

inline const String kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Adds an installed program to the machine's registry (the 64-bit view of the test machine).
inline void AddInstalled(const String& subkey, const String& displayName, const String& version,
                         const String& uninstall = u"C:\\un.exe") {
  win::RegKey key;
  const String path = kUninstallKey + u"\\" + subkey;
  ASSERT_EQ(win::RegCreateKeyExW(win::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                 win::KEY_ALL_ACCESS | win::KEY_WOW64_64KEY, nullptr, key.put(), nullptr),
            win::ERROR_SUCCESS);
  auto set = [&](const char16_t* name, const String& value) {
    ASSERT_EQ(win::RegSetValueExW(key.get(), name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                                  static_cast<win::DWORD>((value.size() + 1) * 2)),
              win::ERROR_SUCCESS);
  };
  set(u"DisplayName", displayName);
  set(u"DisplayVersion", version);
  set(u"UninstallString", uninstall);
}

// Collects the debug lines (as UTF-8) while it lives, with the output switched on.
class DebugLines {
 public:
  DebugLines() : m_savedSwitch(g_bOutputDebugString.exchange(1)) {
    m_previous = win::SetDebugOutputHook([this](const String& text) {
      std::lock_guard lock(m_mutex);
      m_lines.push_back(rtl::ToUtf8(text));
    });
  }
  ~DebugLines() {
    win::SetDebugOutputHook(m_previous);
    g_bOutputDebugString = m_savedSwitch;
  }
  std::vector<std::string> All() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // The lines that are not the traces of step objects and of the tracer, nor the snapshot's own.
  std::vector<std::string> Own();
  bool Contains(const std::string& line);
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
  win::DebugOutputHook m_previous;
  int m_savedSwitch;
};

// A clock that never blocks: each sleep is recorded and moves the time on.
class RecordingClock : public rtl::Clock {
 public:
  RecordingClock() { rtl::SetClock(this); }
  ~RecordingClock() override { rtl::SetClock(nullptr); }
  uint64_t NowMs() override {
    std::lock_guard lock(m_mutex);
    return m_now;
  }
  void Sleep(uint32_t ms) override {
    std::lock_guard lock(m_mutex);
    m_sleeps.push_back(ms);
    m_now += ms;
  }
  int HostWaitFor(uint64_t) override { return 0; }
  std::vector<uint32_t> Sleeps() {
    std::lock_guard lock(m_mutex);
    return m_sleeps;
  }

 private:
  std::mutex m_mutex;
  uint64_t m_now = 1000000;
  std::vector<uint32_t> m_sleeps;
};

// What the stand-in step kinds did, in order: "NAME install @TIME" or "NAME uninstall @TIME".
class RunLog {
 public:
  void Add(const std::string& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
  }
  std::vector<std::string> Entries() {
    std::lock_guard lock(m_mutex);
    return m_entries;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_entries;
};

RunLog& StandInLog();
// The fourteen kinds with their operations, each made as a stand-in that logs its name and
// operation and posts the progress messages as a step kind does: an install kind its
// WM_INSTALL_MSG pair, an uninstall kind a WM_UNINSTALL_MSG pair per installed program of its
// UninstallDisplayName.
std::span<const StepKind> StandInKinds();

// A configuration with empty lists for the machine's Windows.
class Configuration {
 public:
  Configuration() : data(Read()) {
    list().clear();
    os().m_uninstallItems.clear();
  }
  OsSetupParam& os() { return *data->getOsSetupParam(data->m_curOsCode); }
  std::vector<OneSetupParam>& list() { return os().m_installItems; }
  // Appends a step to the install list (or, with uninstall, the uninstall list).
  OneSetupParam& Add(const String& name, int kind = kStepMsiInstall, const String& next = String(),
                     bool uninstall = false) {
    auto& items = uninstall ? os().m_uninstallItems : list();
    items.emplace_back(uninstall ? u"UnInstall_Step_" : u"Install_Step_", os().m_osCode,
                       static_cast<int>(items.size()));
    OneSetupParam& step = items.back();
    step.SetupApName = name;
    step.MsiDPinstExeType = kind;
    step.m_nextSetupItem = next;
    step.InstallDisplayName = u"Product " + name;
    step.InstallVersion = u"2.0.0.0";
    step.InstallOption = AlwaysInstall;
    return step;
  }

  // A model of the storage. Reading it sets the debug switch, which other tests expect as it was.
  std::shared_ptr<SetupIniData> Read() {
    const int savedSwitch = g_bOutputDebugString.load();
    auto model = std::make_shared<SetupIniData>(&storage);
    g_bOutputDebugString = savedSwitch;
    return model;
  }

  TrsStorage storage;
  std::shared_ptr<SetupIniData> data;
};

}  // namespace enginetest
