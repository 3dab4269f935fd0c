#include "tools/Execute_2.h"

#include "platform/win/Messages.h"
#include "platform/win/ProcessRunner.h"

namespace {

int runAndWait(const char16_t* cmdLine) {
  win::DWORD result = win::STILL_ACTIVE;
  win::STARTUPINFOW startupInfo{};
  startupInfo.cb = sizeof startupInfo;
  win::PROCESS_INFORMATION processInfo{};
  if (!win::CreateProcessW(nullptr, cmdLine, nullptr, nullptr, win::TRUE, win::NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                           &startupInfo, &processInfo)) {
    return static_cast<int>(result);
  }
  // The wait blocks on the child's end and on this thread's queue at once, serving messages as
  // they come; it ends when the child has ended, whatever its code (also 259), or fails.
  while (win::MsgWaitForMultipleObjects(1, &processInfo.hProcess, win::FALSE, win::INFINITE, win::QS_ALLINPUT) ==
         win::WAIT_OBJECT_0 + 1) {
    win::ProcessThreadMessages();
  }
  win::DWORD code = 0;
  if (win::GetExitCodeProcess(processInfo.hProcess, &code)) result = code;
  win::CloseHandle(processInfo.hProcess);
  win::CloseHandle(processInfo.hThread);
  return static_cast<int>(result);
}

}  // namespace

int executeAndWait(const char16_t* cmdLine) {
  return runAndWait(cmdLine ? cmdLine : u"");
}

int executeProgramAndWait(const String& programPath, const String& params) {
  // A quote in the path would end the quoted program early and start another program.
  if (programPath.find(u'"') != String::npos) return static_cast<int>(win::STILL_ACTIVE);
  String cmdLine = u"\"" + programPath + u"\" " + params;
  return runAndWait(cmdLine.c_str());
}
