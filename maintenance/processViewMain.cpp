/*
 * Lists the machine's processes when the form is created and shows the threads and modules of
 * whichever row is chosen. Each row keeps its process id packed into its Data pointer, and
 * m_startTimes records the start time read at listing. m_ready is set only once every row is built
 * and is cleared on destroy, so list-change events outside that span do nothing. Stopping checks
 * the id against that recorded start time, so a process that later reused the id is not ended. Two
 * buttons act on the first top-level window of kRenderWindowClass: one shrinks it off the work
 * area, the other restores it.
 */
#include "maintenance/processViewMain.h"

#include <memory>

#include "platform/forms/FormResource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/ToolHelp.h"
#include "platform/win/TopWindows.h"
#include "tools/Pnptools.h"

using forms::TListItem;

// Created by the first showViewProcessForm call; the destructor sets it back to null only while it
// still points at the instance being destroyed.
TviewProcessForm* viewProcessForm = nullptr;

namespace {

// The window class both buttons search for, with any title; only the first top-level window found
// is touched.
const char* const kRenderWindowClass = "eHome Render Window";

// The id is packed into the pointer-sized Data field itself rather than pointed to, so a cast back
// through uintptr_t recovers it; FormCreate stores it the same way.
win::DWORD rowProcessId(const TListItem* row) {
  return static_cast<win::DWORD>(reinterpret_cast<uintptr_t>(row->Data));
}

}  // namespace

TviewProcessForm::TviewProcessForm(forms::TComponent* Owner) : forms::TForm(Owner) {
  // Each field and handler name must match the name in the form resource; Load then builds the
  // controls and connects the events.
  forms::TFormBinder(*this)
      .Field("processIdListView", processIdListView)
      .Field("threadListBox", threadListBox)
      .Field("moduleListBox", moduleListBox)
      .Field("PopupMenu1", PopupMenu1)
      .Field("StopProcessMenu", StopProcessMenu)
      .Field("mceNoFullScreenButton", mceNoFullScreenButton)
      .Field("mceRestoreButton", mceRestoreButton)
      .Method("FormCreate", &TviewProcessForm::FormCreate)
      .Method("FormDestroy", &TviewProcessForm::FormDestroy)
      .Method("processIdListViewChange", &TviewProcessForm::processIdListViewChange)
      .Method("StopProcessMenuClick", &TviewProcessForm::StopProcessMenuClick)
      .Method("mceNoFullScreenButtonClick", &TviewProcessForm::mceNoFullScreenButtonClick)
      .Method("mceRestoreButtonClick", &TviewProcessForm::mceRestoreButtonClick)
      .Load("TviewProcessForm");
}

TviewProcessForm::~TviewProcessForm() {
  BeforeDestruction();  // the destroy handler runs while the form is whole, however it is freed
  // Clearing the global lets a later showViewProcessForm create a new viewer instead of showing a
  // freed one.
  if (viewProcessForm == this) viewProcessForm = nullptr;
}

void TviewProcessForm::FormCreate(TObject* Sender) {
  auto processes = std::make_unique<TStringList>();
  getProcessList(processes.get());
  processIdListView->Columns->Add()->Caption = u"ID No";
  forms::TListColumn* name = processIdListView->Columns->Add();
  name->Caption = u"Name";
  name->Width = 180;
  for (int i = 0; i < processes->Count(); ++i) {
    // getProcessList packs each id into the Objects slot beside its name, in the same form
    // FormCreate then stores in Data.
    const auto processId = static_cast<win::DWORD>(reinterpret_cast<uintptr_t>(processes->Objects(i)));
    TListItem* row = processIdListView->Items->Add();
    row->SetCaption(rtl::IntToStr(static_cast<int64_t>(processId)));
    row->Data = reinterpret_cast<void*>(static_cast<uintptr_t>(processId));
    row->SubItems->Add((*processes)[i]);
    // A process whose start time cannot be read gets no entry, so StopProcessMenuClick will never
    // end it.
    if (auto started = win::ProcessStartTime(processId)) m_startTimes[processId] = *started;
  }
  // Set only after every row exists, so change events raised while filling the list are ignored.
  m_ready = true;
}

void TviewProcessForm::FormDestroy(TObject* Sender) {
  m_ready = false;
}

void TviewProcessForm::processIdListViewChange(TObject* Sender, TListItem* Item, forms::TItemChange Change) {
  if (!m_ready || !Item) return;
  const win::DWORD processId = rowProcessId(Item);
  threadListBox->Clear();
  moduleListBox->Clear();
  auto threads = std::make_unique<TStringList>();
  auto modules = std::make_unique<TStringList>();
  getProcessThreads(processId, threads.get());
  // The argument order differs from getProcessThreads: the list comes first and the id second.
  getProcessModules(modules.get(), processId);
  threadListBox->Items->AddStrings(*threads);
  moduleListBox->Items->AddStrings(*modules);
}

void TviewProcessForm::StopProcessMenuClick(TObject* Sender) {
  TListItem* row = processIdListView->Selected();
  if (!row) return;
  const win::DWORD processId = rowProcessId(row);
  auto refuse = [](const String& text) {
    forms::Application->MessageBox(text, u"Stop Process", forms::MB_OK | forms::MB_ICONINFORMATION);
  };
  // The program never ends itself, nor a process of another machine, and says so.
  if (processId == win::GetCurrentProcessId()) {
    refuse(u"This program cannot stop its own process.");
    return;
  }
  // SYNCHRONIZE is enough for the zero-time wait below; this handle is only used for that test.
  win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, processId);
  if (!process) {
    // Access denied is reported as a process of another machine; any other failure is treated as
    // the process having already ended and is passed over silently.
    if (win::GetLastError() == win::ERROR_ACCESS_DENIED) refuse(u"Only processes of this machine can be stopped.");
    return;  // otherwise it has ended
  }
  // Only the process the row was listed for is ended: once that has ended, its id may name another
  // process that nobody chose. A process that cannot be ended is not reported.
  const auto started = win::ProcessStartTime(processId);
  const auto listed = m_startTimes.find(processId);
  // With a zero timeout, WAIT_TIMEOUT means the process still runs. The kill also needs a readable
  // start time equal to the one recorded when the row was listed.
  const bool listedOneRuns = win::WaitForSingleObject(process, 0) == win::WAIT_TIMEOUT && started &&
                             listed != m_startTimes.end() && listed->second == *started;
  win::CloseHandle(process);
  if (listedOneRuns) killProcessById(processId, 0);
}

void TviewProcessForm::mceNoFullScreenButtonClick(TObject* Sender) {
  win::HWND window = win::FindWindowExA(nullptr, nullptr, kRenderWindowClass, nullptr);
  if (!window) return;
  win::RECT workArea, windowRect;
  if (!win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &workArea, 0) || !win::GetWindowRect(window, &windowRect)) {
    return;
  }
  if (workArea.left == windowRect.left && workArea.top == windowRect.top && workArea.right == windowRect.right &&
      workArea.bottom == windowRect.bottom) {
    // For example, a work area of 0,0,1920,1040 moves the window to 10,10 with width 1910 and
    // height 1030. It keeps its right and bottom edges but no longer covers the whole area. A
    // window that differs from the work area in any edge is left alone.
    win::MoveWindow(window, 10, 10, workArea.right - 10, workArea.bottom - 10, win::TRUE);
  }
}

void TviewProcessForm::mceRestoreButtonClick(TObject* Sender) {
  win::HWND window = win::FindWindowExA(nullptr, nullptr, kRenderWindowClass, nullptr);
  // SC_RESTORE through WM_SYSCOMMAND asks the window to leave its maximised or minimised state.
  if (window) win::SendMessageA(window, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
}

TviewProcessForm* showViewProcessForm(forms::TComponent* owner) {
  // Only the first call's owner is used; later calls just show the existing viewer.
  if (!viewProcessForm) viewProcessForm = rtl::New<TviewProcessForm>(owner);
  viewProcessForm->Show();
  return viewProcessForm;
}
