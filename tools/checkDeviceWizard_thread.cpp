#include "tools/checkDeviceWizard_thread.h"

#include "platform/rtl/Strings.h"
#include "platform/win/Messages.h"
#include "platform/win/Resources.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/TopWindows.h"
#include "tools/Ostools_2.h"

namespace {

constexpr win::UINT kWizardTitleId = 2040;
constexpr uint32_t kPassIntervalMs = 500;
// How long the Windows 2000 closer waits for the wizard to handle its Cancel; a wizard that
// does not answer must not hold up the thread, or the main window that waits for it.
constexpr win::UINT kWizardAnswerMs = 1000;

// The wizard's title: string 2040 of the system's device-installation library, read afresh in
// each pass. The library is freed again at once, so passes never pile up loads of it.
bool wizardTitle(String& title) {
  char16_t windowsDir[win::MAX_PATH + 1] = {};
  win::UINT length = win::GetWindowsDirectoryW(windowsDir, win::MAX_PATH);
  if (length == 0 || length > win::MAX_PATH) return false;
  win::HMODULE library = win::LoadLibraryW(String(windowsDir, length) + u"\\System32\\newdev.dll");
  if (!library) return false;
  char16_t text[win::MAX_PATH + 1] = {};
  int count = win::LoadStringW(library, kWizardTitleId, text, win::MAX_PATH);
  win::FreeLibrary(library);
  if (count <= 0) return false;
  title.assign(text, static_cast<size_t>(count));
  return true;
}

void closeBalloonTip() {
  win::HWND tip = win::FindWindowA("tooltips_class32", "");
  if (tip) win::PostMessageA(tip, win::WM_CLOSE, 0, 0);
}

}  // namespace

CheckDeviceWizardThread::CheckDeviceWizardThread(bool createSuspended)
    : TThread(createSuspended), m_osCode(getOsCode()) {
  if (!createSuspended) Start();
}

CheckDeviceWizardThread::~CheckDeviceWizardThread() {
  Terminate();
  WaitFor();
}

void CheckDeviceWizardThread::Execute() {
  while (!Terminated()) {
    if (m_bActive) closeDeviceWizard();
    m_stop.WaitFor(kPassIntervalMs);
  }
}

void CheckDeviceWizardThread::TerminatedSet() {
  m_stop.SetEvent();
}

void CheckDeviceWizardThread::closeDeviceWizard() {
  switch (m_osCode) {
    case 5100032:
    case 5200064: closeDeviceWizardXP(); break;
    case 5000032: closeDeviceWizard2000(); break;
    default: closeDeviceWizardNT6(); break;
  }
}

void CheckDeviceWizardThread::closeDeviceWizardXP() {
  String title;
  if (!wizardTitle(title)) return;
  win::HWND wizard = win::FindWindowW(nullptr, title.c_str());
  if (wizard) win::PostMessageA(wizard, win::WM_CLOSE, 0, 0);
  closeBalloonTip();
}

void CheckDeviceWizardThread::closeDeviceWizard2000() {
  String title;
  if (!wizardTitle(title)) return;
  win::HWND wizard = win::FindWindowW(nullptr, title.c_str());
  if (wizard) {
    win::ULONG_PTR answer = 0;
    win::SendMessageTimeoutA(wizard, win::WM_COMMAND, win::IDCANCEL, 0, win::SMTO_ABORTIFHUNG, kWizardAnswerMs,
                             &answer);
    if (win::IsWindow(wizard)) {
      win::SetWindowPos(wizard, win::HWND_BOTTOM, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_HIDEWINDOW);
    }
  }
  closeBalloonTip();
}

void CheckDeviceWizardThread::closeDeviceWizardNT6() {
  String title;
  if (!wizardTitle(title)) return;
  // The wizard's caption may be the text without its last few characters.
  for (size_t cut = 0; cut <= 5 && cut <= title.size(); ++cut) {
    String candidate = rtl::Trim(std::u16string_view(title).substr(0, title.size() - cut));
    if (candidate.empty()) continue;
    win::HWND wizard = win::FindWindowW(nullptr, candidate.c_str());
    if (wizard) {
      win::PostMessageA(wizard, win::WM_CLOSE, 0, 0);
      break;
    }
  }
  closeBalloonTip();
}
