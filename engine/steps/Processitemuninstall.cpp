// Stand-in bodies of the uninstall and removal operations that the step kinds share, until they
// are built: each does nothing and reports that it did nothing.
#include "engine/steps/Processitembase.h"
#include "tools/Mydebugmsg.h"

bool ProcessItemBase::buildUninstallCmdLine(String&, OneSetupParam*) {
  myDebugMsgA("ProcessItemBase::buildUninstallCmdLine: work not built yet");
  return true;
}

bool ProcessItemBase::makeOldVersionUninstallCmd(String&) {
  myDebugMsgA("ProcessItemBase::makeOldVersionUninstallCmd: work not built yet");
  return true;
}

bool ProcessItemBase::removeOldVersion(String, String) {
  myDebugMsgA("ProcessItemBase::removeOldVersion: work not built yet");
  return true;
}

bool ProcessItemBase::removeDrvStorePackages(String, String) {
  myDebugMsgA("ProcessItemBase::removeDrvStorePackages: work not built yet");
  return false;
}
