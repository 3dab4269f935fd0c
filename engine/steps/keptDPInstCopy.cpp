/*
 * Locates the DPInst copy kept under Program Files and builds the arguments that make it remove
 * one driver-store INF. removeDrvStorePackages runs that copy once per INF with these arguments.
 */
#include "engine/steps/keptDPInstCopy.h"

#include "platform/win/Files.h"
#include "tools/Dirtools_2.h"

String findKeptDPInstCopy() {
  static constexpr const char16_t* kNames[] = {
      u"DIFX\\270581355A767BF1\\DPINST.EXE",
      u"DIFX\\270581355A767BF1\\DPINSTX64.EXE",
      u"DIFX\\270581355A767BF1\\DPINST64.EXE",
  };
  String programFiles = getProgramFilesDir();
  // "Error" stands for no folder; it must not make a name relative to the current folder.
  if (programFiles.empty() || programFiles.back() != u'\\') return {};
  // The order of kNames decides which copy wins when more than one exists.
  for (const char16_t* name : kNames) {
    String path = programFiles + name;
    if (win::FileExists(path)) return path;
  }
  return {};
}

bool passableToDPInst(const String& path) {
  return path.find(u'"') == String::npos;
}

String storeRemovalArguments(const String& infPath) {
  if (!passableToDPInst(infPath)) return {};
  // "C:\My Drivers\a.inf" becomes " /D /U "C:\My Drivers\a.inf"", while "C:\d\a.inf" stays
  // unquoted.
  const bool splits = infPath.find_first_of(u" \t") != String::npos;
  return u" /D /U " + (splits ? u"\"" + infPath + u"\"" : infPath);
}
