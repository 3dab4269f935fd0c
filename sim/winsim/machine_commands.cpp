// winsim init, show and debug.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <thread>

#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"
#include "sim/winsim/Commands.h"
#include "sim/winsim/PersonSection.h"

namespace fs = std::filesystem;

namespace winsim {
namespace {

// The OS codes a machine can be made as, with what a person calls them.
struct OsKind {
  int code;
  const char* text;
};
constexpr OsKind kOsKinds[] = {
    {3510000, "Windows NT 4.0 or older"},
    {4000000, "Windows 95"},
    {4100000, "Windows 98"},
    {4110000, "Windows 98 Second Edition"},
    {4900000, "Windows Me"},
    {5000032, "Windows 2000"},
    {5100032, "32-bit Windows XP"},
    {5200064, "64-bit Windows XP or Server 2003"},
    {6000032, "32-bit Windows Vista"},
    {6000064, "64-bit Windows Vista"},
    {6100032, "32-bit Windows 7"},
    {6100064, "64-bit Windows 7"},
    {6200032, "32-bit Windows 8"},
    {6200064, "64-bit Windows 8"},
    {6300032, "32-bit Windows 8.1"},
    {6300064, "64-bit Windows 8.1"},
    {100000000, "a Windows version the program does not know (reports 10.0)"},
};

const OsKind* FindOsKind(int code) {
  for (const auto& kind : kOsKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

}  // namespace

int CmdInit(const Args& args) {
  std::string dir;
  win::MachineSpec spec;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--os") {
      int32_t code = 0;
      if (i + 1 >= args.size() || !rtl::TryStrToInt(rtl::FromUtf8(args[i + 1]), code) || !FindOsKind(code)) {
        std::cerr << "winsim init: --os "
                  << (i + 1 < args.size() ? "takes one of these OS codes, not " + Quoted(args[i + 1])
                                          : "needs an OS code")
                  << ":\n";
        for (const auto& kind : kOsKinds) {
          std::cerr << "  " << std::left << std::setw(9) << kind.code << "  " << kind.text << "\n";
        }
        return 2;
      }
      spec.osCode = code;
      ++i;
    } else if (a == "--no-admin") {
      spec.admin = false;
    } else if (dir.empty() && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      return WrongUse("init", Unexpected(a));
    }
  }
  if (dir.empty()) return WrongUse("init", "DIR is missing");
  if (fs::exists(fs::path(dir) / "machine.ini")) {
    std::cerr << "winsim init: " << dir << " holds a machine already\n";
    return 1;
  }
  // A folder whose making was cut short holds no machine.ini: making the machine again completes it.
  win::Machine::CreateOptions options;
  options.fill = [&](const win::MachineIni& settings) { return SetUpStandIns(dir, settings); };
  options.settingsTail = PersonSectionText();
  std::string error = win::Machine::Create(dir, spec, options);
  if (!error.empty()) {
    std::cerr << "winsim init: " << error << "\n";
    if (win::Machine::HoldsIncompleteMachine(dir))
      std::cerr << "winsim init: " << win::NoMachineError(dir).what() << "\n";
    return 1;
  }
  std::cout << "made " << FindOsKind(spec.osCode)->text << (spec.admin ? "" : ", no administrator") << " in "
            << fs::absolute(dir).string() << "\n";
  return 0;
}

int CmdShow(const Args& args) {
  if (!args.empty()) return WrongUse("show", Unexpected(args[0]));
  auto machine = win::Machine::Current();
  // The OS code the machine was made as; its [Version] and [System] settings below are what the
  // program's version query reports, and may have been changed since.
  int code = static_cast<int>(machine->SettingInt("Version", "OsCode", 0));
  const OsKind* kind = FindOsKind(code);
  std::cout << "machine: " << machine->Root().string() << "\n"
            << "made as OS code: " << code << " (" << (kind ? kind->text : "?") << ")\n\n"
            << machine->Settings().Serialize();
  return 0;
}

int CmdDebug(const Args& args) {
  bool follow = false;
  for (const auto& a : args) {
    if (a == "-f") {
      follow = true;
    } else {
      return WrongUse("debug", Unexpected(a));
    }
  }
  auto machine = win::Machine::Current();
  fs::path file = machine->JournalDir() / "debug.log";
  std::ifstream in(file, std::ios::binary);
  std::string line;
  for (;;) {
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line still being written: read it whole next time
      std::cout << line << '\n';
    }
    if (!follow) {
      if (!line.empty()) std::cout << line << '\n';
      return 0;
    }
    std::cout.flush();
    // Go back to the start of a partial line, then wait for more.
    in.clear();
    if (!line.empty()) in.seekg(-static_cast<std::streamoff>(line.size()), std::ios::cur);
    line.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!in.is_open()) in.open(file, std::ios::binary);
  }
}

}  // namespace winsim
