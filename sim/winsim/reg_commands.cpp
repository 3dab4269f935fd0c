// winsim reg: dump, add and delete keys and values of the machine's registry.
#include <iostream>

#include "platform/rtl/Strings.h"
#include "platform/win/Registry.h"
#include "sim/winsim/Commands.h"

namespace winsim {

namespace {

// The words left after the options, in order, and the view chosen with --view (Default when none).
struct RegArgs {
  std::vector<std::string> positional;
  win::RegView view = win::RegView::Default;
};

// Takes the words after the subcommand; returns what is wrong with them, "" when nothing is.
std::string ParseRegArgs(const Args& args, size_t from, RegArgs& out) {
  // --view may appear anywhere, and the last one wins; for example, add K N REG_SZ x --view 32
  // writes the 32-bit view.
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i] == "--view") {
      if (i + 1 >= args.size()) return "--view needs 32 or 64";
      const std::string& v = args[++i];
      if (v == "32") {
        out.view = win::RegView::View32;
      } else if (v == "64") {
        out.view = win::RegView::View64;
      } else {
        return "--view takes 32 or 64, not " + Quoted(v);
      }
    } else if (out.positional.empty() && args[i].size() > 1 && args[i][0] == '-') {
      // No key begins with "-" (a NAME or DATA after the key may).
      return Unexpected(args[i]);
    } else {
      out.positional.push_back(args[i]);
    }
  }
  return {};
}

// Prints the system's text for status after what (the key as typed) and returns 1.
int Fail(const std::string& what, win::LSTATUS status) {
  std::cerr << "winsim reg: " << what << ": " << rtl::ToUtf8(win::SysErrorMessage(status)) << "\n";
  return 1;
}

// Opens the key a person names, in the view asked for (else the native one).
win::LSTATUS OpenNamed(const std::string& path, win::RegView view, win::REGSAM sam, bool create, win::RegKey& key,
                       String& subKey) {
  // ParseRootPath splits off the hive and writes the rest into subKey; a null root means the path
  // names no hive.
  win::HKEY root = win::ParseRootPath(rtl::FromUtf8(path), subKey);
  if (!root) return win::ERROR_BADKEY;
  // Default falls to the 64-bit flag, so with no --view the key is opened in the 64-bit view.
  sam |= view == win::RegView::View32 ? win::KEY_WOW64_32KEY : win::KEY_WOW64_64KEY;
  if (create) {
    // Used by add, so a key that is not there yet is made.
    return win::RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, sam, nullptr, key.put(), nullptr);
  }
  return win::RegOpenKeyExW(root, subKey.c_str(), 0, sam, key.put());
}

// "@" maps to an empty name, which the registry API treats as the key's default value.
String ValueName(const std::string& name) {
  return name == "@" ? String() : rtl::FromUtf8(name);
}

int Dump(const RegArgs& a) {
  if (auto problem = PositionalProblem(a.positional, {"KEY"}, 0); !problem.empty()) {
    return WrongUse("reg dump", problem);
  }
  std::vector<std::string> keys = a.positional;
  // Without KEY both hives are dumped in turn.
  if (keys.empty()) keys = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};
  for (const auto& path : keys) {
    String subKey;
    win::HKEY root = win::ParseRootPath(rtl::FromUtf8(path), subKey);
    if (!root) return Fail(path, win::ERROR_BADKEY);
    // Without a view both are shown where they differ: the native one first.
    std::vector<win::RegView> views = {a.view};
    // Default exports both views. The 32-bit one is skipped below when it maps to the same
    // physical path as the 64-bit one.
    if (a.view == win::RegView::Default) views = {win::RegView::View64, win::RegView::View32};
    std::vector<String> shown;
    win::LSTATUS last = win::ERROR_FILE_NOT_FOUND;
    for (auto view : views) {
      String physical = win::RegPhysicalPath(root, subKey, view);
      bool seen = false;
      for (const auto& s : shown) seen = seen || rtl::SameText(s, physical);
      if (seen) continue;
      shown.push_back(physical);
      std::string text;
      win::LSTATUS status = win::RegExportText(root, physical, text);
      // A key absent from one view is no error while both are tried. last stays
      // ERROR_FILE_NOT_FOUND only if no view exported, which fails the key below.
      if (status == win::ERROR_FILE_NOT_FOUND && a.view == win::RegView::Default) continue;
      // With an explicit view, any failure, a missing key included, fails at once; keys already
      // printed stay printed.
      if (status != win::ERROR_SUCCESS) return Fail(path, status);
      last = status;
      std::cout << text;
    }
    if (last != win::ERROR_SUCCESS) return Fail(path, last);
  }
  return 0;
}

int Add(const RegArgs& a) {
  // All four words are required, and at most four are taken.
  if (auto problem = PositionalProblem(a.positional, {"KEY", "NAME", "TYPE", "DATA"}, 4); !problem.empty()) {
    return WrongUse("reg add", problem);
  }
  win::DWORD type = 0;
  // TYPE and DATA are checked before the key is opened, so a bad value leaves the registry
  // untouched.
  if (!win::RegTypeFromName(rtl::FromUtf8(a.positional[2]), type)) {
    return WrongUse("reg add", "unknown type " + Quoted(a.positional[2]));
  }
  std::string bytes;
  if (!win::RegDataFromText(type, rtl::FromUtf8(a.positional[3]), bytes)) {
    return WrongUse("reg add", Quoted(a.positional[3]) + " is no data of type " + a.positional[2]);
  }
  win::RegKey key;
  String subKey;
  win::LSTATUS status = OpenNamed(a.positional[0], a.view, win::KEY_WRITE, true, key, subKey);
  if (status != win::ERROR_SUCCESS) return Fail(a.positional[0], status);
  String name = ValueName(a.positional[1]);
  // bytes holds the data already encoded for type; its length is passed as the size.
  status = win::RegSetValueExW(key.get(), name.c_str(), 0, type, reinterpret_cast<const win::BYTE*>(bytes.data()),
                               static_cast<win::DWORD>(bytes.size()));
  return status == win::ERROR_SUCCESS ? 0 : Fail(a.positional[0], status);
}

int Delete(const RegArgs& a) {
  // KEY is required and NAME optional: two words delete one value, one word deletes the whole key.
  if (auto problem = PositionalProblem(a.positional, {"KEY", "NAME"}, 1); !problem.empty()) {
    return WrongUse("reg delete", problem);
  }
  win::RegKey key;
  String subKey;
  const std::string& path = a.positional[0];
  win::LSTATUS status;
  if (a.positional.size() == 2) {
    status = OpenNamed(path, a.view, win::KEY_SET_VALUE, false, key, subKey);
    if (status == win::ERROR_SUCCESS) status = win::RegDeleteValueW(key.get(), ValueName(a.positional[1]).c_str());
  } else {
    status = OpenNamed(path, a.view, win::KEY_ALL_ACCESS, false, key, subKey);
    // Clears everything below the key first; the key itself is then removed through its hive in
    // the same view.
    if (status == win::ERROR_SUCCESS) status = win::RegDeleteTreeW(key.get(), nullptr);
    if (status == win::ERROR_SUCCESS) {
      // Parsed again for the root handle; subKey is rewritten with the same text.
      win::HKEY root = win::ParseRootPath(rtl::FromUtf8(path), subKey);
      win::REGSAM sam = a.view == win::RegView::View32 ? win::KEY_WOW64_32KEY : win::KEY_WOW64_64KEY;
      status = win::RegDeleteKeyExW(root, subKey.c_str(), sam, 0);
    }
  }
  return status == win::ERROR_SUCCESS ? 0 : Fail(path, status);
}

}  // namespace

// The subcommand is checked before its options are parsed, so an unknown subcommand is reported
// even when its words are also wrong.
int CmdReg(const Args& args) {
  if (args.empty()) return WrongUse("reg", "dump, add or delete is missing");
  const std::string& sub = args[0];
  if (sub != "dump" && sub != "add" && sub != "delete") {
    return WrongUse("reg", "unknown subcommand " + Quoted(sub) + " (dump, add or delete)");
  }
  RegArgs a;
  // Parsing starts after the subcommand; a problem is reported under "reg SUB", followed by reg's
  // whole usage.
  if (auto problem = ParseRegArgs(args, 1, a); !problem.empty()) return WrongUse("reg " + sub, problem);
  if (sub == "dump") return Dump(a);
  if (sub == "add") return Add(a);
  return Delete(a);
}

}  // namespace winsim
