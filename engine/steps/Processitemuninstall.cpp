// The uninstall commands of installed programs, made silent or quiet, and the removal of old
// versions and of driver-store packages.
#include "engine/steps/Processitembase.h"
#include "engine/steps/Processitemshared.h"
#include "engine/steps/keptDPInstCopy.h"
#include "platform/win/Files.h"
#include "tools/Execute_2.h"
#include "tools/Inffiletools.h"

namespace {

constexpr size_t npos = String::npos;

// A blank as the command line's split takes it: a space or a tab.
bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}
bool isAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Where text goes that follows the program name found at `pos`: right after the name, or after
// the double quote that closes a quoted program path there, so that nothing is ever put inside
// the program's path.
size_t afterProgramName(const String& cmdLine, size_t pos, size_t length) {
  size_t end = pos + length;
  if (end < cmdLine.size() && cmdLine[end] == u'"') {
    size_t quotesBefore = 0;
    for (size_t i = 0; i < end; ++i) quotesBefore += cmdLine[i] == u'"';
    if (quotesBefore % 2 == 1) ++end;  // that quote closes the path
  }
  return end;
}

// msiexec's install option becomes its removal option: the first "/I" (either case) that starts
// a word and is followed by "{", a blank, a double quote or the end; never a "/I" inside a path
// or another option.
void msiInstallOptionToRemove(String& cmdLine) {
  for (size_t i = 0; i + 1 < cmdLine.size(); ++i) {
    if (cmdLine[i] != u'/' || (cmdLine[i + 1] != u'I' && cmdLine[i + 1] != u'i')) continue;
    if (i > 0 && !isBlank(cmdLine[i - 1])) continue;
    char16_t next = i + 2 < cmdLine.size() ? cmdLine[i + 2] : u' ';
    if (next == u'{' || next == u'"' || isBlank(next)) {
      cmdLine.replace(i, 2, u"/x");
      return;
    }
  }
}

// The first of DPInst's three names that occurs in the upper-cased command, by the order of
// the names: its position and length (npos when none occurs).
std::pair<size_t, size_t> findDPInstName(const String& upperCmdLine) {
  for (std::u16string_view name : {u"DPINST.EXE", u"DPINSTX64.EXE", u"DPINST64.EXE"}) {
    size_t pos = upperCmdLine.find(name);
    if (pos != npos) return {pos, name.size()};
  }
  return {npos, 0};
}

// Whether a path that begins at `start` of the text begins a token, or follows DPInst's "/u" written
// without a blank ("/uC:\a.inf"), as DPInst reads it.
bool beginsToken(std::u16string_view text, size_t start) {
  if (start == 0 || isBlank(text[start - 1])) return true;
  if (start < 2 || text[start - 2] != u'/' || (text[start - 1] != u'u' && text[start - 1] != u'U')) return false;
  return start == 2 || isBlank(text[start - 3]);
}

// The place of the next blank that an option ("/") follows, from `from` on; npos when none.
size_t findNextOption(std::u16string_view text, size_t from) {
  for (size_t i = from; i + 1 < text.size(); ++i) {
    if (isBlank(text[i]) && text[i + 1] == u'/') return i;
  }
  return npos;
}

// The INF path of an old DPInst command, in the text after the program (trimmed). Its first token
// that begins with a drive ("X:"), also right after "/u", gives the path: in double quotes up to the
// closing quote (with none, to the end, as the command line is split), otherwise up to the next
// blank that an option follows, or the end. A text without a colon is the path as a whole, relative
// to the current folder, which DPInst shares. Empty when a colon stands in the text but no token
// begins with a drive.
String dpinstInfPath(const String& cmdLine, size_t from) {
  const std::u16string_view tail = rtl::TrimView(std::u16string_view(cmdLine).substr(from));
  if (tail.find(u':') == npos) return String(tail);
  for (size_t colon = tail.find(u':'); colon != npos; colon = tail.find(u':', colon + 1)) {
    if (colon == 0) continue;
    const size_t start = colon - 1;
    const bool quoted = start > 0 && tail[start - 1] == u'"';
    if (!isAsciiLetter(tail[start]) || (!quoted && !beginsToken(tail, start))) continue;
    const size_t end = quoted ? tail.find(u'"', colon) : findNextOption(tail, colon);
    const std::u16string_view path = tail.substr(start, end == npos ? npos : end - start);
    return String(quoted ? path : rtl::TrimView(path));
  }
  return {};
}

// Owns the objects of an INF list until it goes.
struct OwnedInfList {
  ~OwnedInfList() {
    for (PerInfFile* inf : list) delete inf;
  }
  PerInfFileList list;
};

}  // namespace

bool ProcessItemBase::buildUninstallCmdLine(String& cmdLine, OneSetupParam* param) {
  if (!isSilentForm(*this, param)) return true;
  const String upper = rtl::UpperCase(cmdLine);
  const String& silentParams = param->SetupParamSilent;
  switch (param->MsiDPinstExeType) {
    case kStepMsiUninstall: {
      size_t pos = upper.find(u"MSIEXEC.EXE");
      if (pos == npos) return true;
      if (!silentParams.empty()) {
        cmdLine.insert(afterProgramName(cmdLine, pos, 11), u" " + silentParams);
      } else {
        cmdLine += u" /quiet";
      }
      msiInstallOptionToRemove(cmdLine);
      return true;
    }
    case kStepDPInstUninstall: {
      auto [pos, length] = findDPInstName(upper);
      if (pos == npos) return true;
      cmdLine.insert(afterProgramName(cmdLine, pos, length), silentParams.empty() ? u" /sw " : u" " + silentParams);
      return true;
    }
    case kStepSetupExeUninstall:
    case kStepHotfixUninstall: {
      size_t pos = upper.find(u".EXE");
      if (pos != npos && !silentParams.empty()) cmdLine.insert(afterProgramName(cmdLine, pos, 4), u" " + silentParams);
      return true;
    }
    default: return true;
  }
}

bool ProcessItemBase::makeOldVersionUninstallCmd(String& cmdLine) {
  const String upper = rtl::UpperCase(cmdLine);
  if (upper.find(u"MSIEXEC.EXE") != npos) {
    cmdLine += u" /quiet";
    msiInstallOptionToRemove(cmdLine);
    return true;
  }
  auto [pos, length] = findDPInstName(upper);
  if (pos == npos) return true;
  size_t afterName = afterProgramName(cmdLine, pos, length);
  // Without an INF path that names an existing file the package cannot be removed: the caller
  // drops the entry instead of running a command that would not be quiet.
  const String infPath = dpinstInfPath(cmdLine, afterName);
  if (infPath.empty() || !win::FileExists(infPath)) return false;
  cmdLine.insert(afterName, u" /sw ");
  return true;
}

bool ProcessItemBase::removeOldVersion(String displayName, String guid) {
  TStringList installed;
  if (m_installRegData) m_installRegData->findInstalled(&installed, displayName, guid);
  for (int i = 0; i < installed.Count(); ++i) {
    auto* entry = static_cast<OsUninstallData*>(installed.Objects(i));
    postUninstallMsg(entry, kProgressStart);
    String cmdLine = entry->uninstallString;
    if (makeOldVersionUninstallCmd(cmdLine)) {
      executeAndWait(cmdLine.c_str());
    } else {
      m_installRegData->deleteUninstallKey(entry);
    }
    postUninstallMsg(entry, kProgressEnd);
  }
  return true;
}

bool ProcessItemBase::removeDrvStorePackages(String infFileName, String vidPid) {
  OwnedInfList infs;
  findDriverStoreInfs(infs.list, infFileName, vidPid);
  const String dpinst = findKeptDPInstCopy();
  if (dpinst.empty()) return false;
  for (const PerInfFile* inf : infs.list) {
    const String arguments = storeRemovalArguments(inf->m_infFilePath);
    if (arguments.empty()) continue;
    const String cmdLine = u"\"" + dpinst + u"\"" + arguments;
    executeAndWait(cmdLine.c_str());
  }
  return true;
}
