#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Process.h"

using namespace forms;
using win::DWORD;

namespace {

constexpr UINT WM_PROGRESS = 1192;

struct Fixture : ::testing::Test {
  TApplication app;
  TScriptDriver driver;
  std::vector<std::string> log;

  TNotifyEvent Note(std::string what) {
    return [this, what](TObject*) { log.push_back(what); };
  }
};

// A dialog with an OK button (default, answers mrOk) and a Cancel button (cancel, mrCancel).
struct Dialog : TForm {
  TButton* ok = new TButton(this);
  TButton* cancel = new TButton(this);
  explicit Dialog(TComponent* owner) : TForm(owner) {
    Name = u"Dialog";
    ok->Name = u"OKBtn";
    ok->Default = true;
    ok->ModalResult = mrOk;
    cancel->Name = u"CancelBtn";
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
  }
};

struct ModalCase {
  const char* name;
  std::function<void(TScriptDriver&, TCustomForm&)> answer;
  TModalResult expected;
  std::vector<std::string> fired;
};

class ModalResults : public Fixture, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalResults, EndTheLoopWithTheirResult) {
  Dialog dialog(&app);
  dialog.ok->OnClick = Note("ok");
  dialog.cancel->OnClick = Note("cancel");
  dialog.OnClose = [this](TObject*, TCloseAction&) { log.push_back("close"); };
  driver.AnswerModal([&](TCustomForm& form) { GetParam().answer(driver, form); });
  EXPECT_EQ(dialog.ShowModal(), GetParam().expected);
  EXPECT_EQ(log, GetParam().fired);
  EXPECT_FALSE(dialog.Visible);
  EXPECT_TRUE(driver.Unanswered.empty());
}

const ModalCase kModalCases[] = {
    {"Enter", [](TScriptDriver& d, TCustomForm& f) { d.PressKey(f, VK_RETURN); }, mrOk, {"ok", "close"}},
    {"Escape", [](TScriptDriver& d, TCustomForm& f) { d.PressKey(f, VK_ESCAPE); }, mrCancel, {"cancel", "close"}},
    {"CloseBox", [](TScriptDriver& d, TCustomForm& f) { d.CloseBox(f); }, mrCancel, {"close"}},
    {"OkButton",
     [](TScriptDriver& d, TCustomForm& f) { d.Click(d.Find<TButton>(*f.Owner(), u"OKBtn")); },
     mrOk,
     {"ok", "close"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ModalResults, ::testing::ValuesIn(kModalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, CloseQueryCanKeepAModalFormOpen) {
  Dialog dialog(&app);
  int asked = 0;
  dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
  driver.AnswerModal([&](TCustomForm& form) {
    driver.PressKey(form, VK_ESCAPE);                      // refused: the loop goes on
    win::PostMessage(form.Handle(), win::WM_CLOSE, 0, 0);  // the close box, asked again
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST_F(Fixture, AModalFormWithoutAnAnswerIsCancelledAndReported) {
  Dialog dialog(&app);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(driver.Unanswered, std::vector<String>{u"modal form: Dialog"});
}

TEST_F(Fixture, CreateFormMakesTheFirstFormTheMainFormAfterItsCreateHandler) {
  struct Main : TForm {
    TCustomForm* mainDuringCreate = reinterpret_cast<TCustomForm*>(1);
    explicit Main(TComponent* owner) : TForm(owner) {
      OnCreate = [this](TObject*) { mainDuringCreate = Application->MainForm(); };
    }
  };
  Main* first = nullptr;
  Main* second = nullptr;
  app.CreateForm(first);
  app.CreateForm(second);
  EXPECT_EQ(first->mainDuringCreate, nullptr);
  EXPECT_EQ(app.MainForm(), first);
  EXPECT_EQ(second->mainDuringCreate, first);
  EXPECT_EQ(second->Owner(), &app);
}

TEST_F(Fixture, RunReturnsAtOnceWithoutAMainForm) {
  app.Run();
  SUCCEED();
}

TEST_F(Fixture, PostedMessagesFromAnotherThreadReachTheMessageMapInOrder) {
  TForm* main = nullptr;
  app.CreateForm(main);
  std::vector<LPARAM> seen;
  main->SetMessageHandler(WM_PROGRESS, [&](TMessage& m) { seen.push_back(m.LParam); });
  HWND target = main->Handle();
  std::thread worker([target] {
    for (LPARAM i = 1; i <= 200; ++i) win::PostMessage(target, WM_PROGRESS, 0, i);
    win::PostMessage(target, win::WM_CLOSE, 0, 0);
  });
  app.Run();  // ends when the main form closes
  worker.join();
  ASSERT_EQ(seen.size(), 200u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<LPARAM>(i + 1));
  EXPECT_TRUE(main->Visible);  // closing the main form ends the loop; it does not hide it
}

TEST_F(Fixture, SynchronizeFromAWorkerRunsInsideAModalLoop) {
  Dialog dialog(&app);
  DWORD mainThread = win::GetCurrentThreadId();
  DWORD ranOn = 0;
  std::thread worker;
  driver.AnswerModal([&](TCustomForm& form) {
    worker = std::thread([&] {
      TThread::Synchronize(nullptr, [&] {
        ranOn = win::GetCurrentThreadId();
        form.ModalResult = mrOk;
      });
    });
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  worker.join();
  EXPECT_EQ(ranOn, mainThread);
}

TEST_F(Fixture, OnTerminateRunsOnTheMainThreadAndTheThreadFreesItself) {
  struct Worker : TThread {
    std::atomic<bool>* gone;
    Worker(std::atomic<bool>* g) : TThread(true), gone(g) { FreeOnTerminate = true; }
    ~Worker() override { *gone = true; }
    void Execute() override { ReturnValue = 7; }
  };
  TForm* main = nullptr;
  app.CreateForm(main);
  std::atomic<bool> gone{false};
  DWORD ranOn = 0;
  auto* worker = new Worker(&gone);
  worker->OnTerminate = [&](TObject* sender) {
    ranOn = win::GetCurrentThreadId();
    EXPECT_EQ(static_cast<Worker*>(sender)->ReturnValue, 7u);
    main->Close();
  };
  worker->Start();
  app.Run();
  EXPECT_EQ(ranOn, win::GetCurrentThreadId());
  // The thread frees itself right after its handler; wait for that on an event, not a clock.
  while (!gone) rtl::CheckSynchronize(10);
}

TEST_F(Fixture, OwnedFormsGoAfterTheOwnersDestroyHandler) {
  auto* owner = new TForm(&app);
  auto* owned = new TForm(owner);
  auto* ownedTimer = new TTimer(owned);
  owner->OnDestroy = [&](TObject*) {
    log.push_back("owner");
    EXPECT_EQ(owner->ComponentCount(), 1);  // still there while the handler runs
  };
  owned->OnDestroy = Note("owned");
  ownedTimer->OnTimer = Note("timer");
  HWND ownedHandle = owned->Handle();
  owner->Free();
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "owned"}));
  EXPECT_FALSE(win::IsWindow(ownedHandle));
  driver.AdvanceClock(5000);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Fixture, ProcessMessagesIsReentrant) {
  auto* form = new TForm(&app);
  form->SetMessageHandler(WM_PROGRESS, [&](TMessage& m) {
    log.push_back("begin " + std::to_string(m.LParam));
    if (m.LParam == 1) Application->ProcessMessages();
    log.push_back("end " + std::to_string(m.LParam));
  });
  for (LPARAM i = 1; i <= 3; ++i) win::PostMessage(form->Handle(), WM_PROGRESS, 0, i);
  app.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "begin 2", "end 2", "begin 3", "end 3", "end 1"}));
}

TEST_F(Fixture, TimersTickOnTheTestClock) {
  auto* form = new TForm(&app);
  auto* timer = new TTimer(form);
  timer->OnTimer = Note("tick");
  driver.AdvanceClock(999);
  EXPECT_TRUE(log.empty());
  driver.AdvanceClock(1);
  EXPECT_EQ(log.size(), 1u);
  driver.AdvanceClock(10000);  // a late queue gets one tick, not ten
  EXPECT_EQ(log.size(), 2u);
  timer->SetEnabled(false);
  driver.AdvanceClock(5000);
  EXPECT_EQ(log.size(), 2u);
  timer->SetInterval(100);
  timer->SetEnabled(true);
  driver.AdvanceClock(100);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(Fixture, AHandlersExceptionIsShownAndTheLoopGoesOn) {
  TForm* main = nullptr;
  app.CreateForm(main);
  app.Title = u"Vornel";
  main->SetMessageHandler(WM_PROGRESS, [&](TMessage& m) {
    if (m.LParam == 1) throw rtl::Exception(u"Cannot open file");
    log.push_back("handled " + std::to_string(m.LParam));
  });
  win::PostMessage(main->Handle(), WM_PROGRESS, 0, 1);
  win::PostMessage(main->Handle(), WM_PROGRESS, 0, 2);
  win::PostMessage(main->Handle(), win::WM_CLOSE, 0, 0);
  app.Run();
  EXPECT_EQ(log, std::vector<std::string>{"handled 2"});
  ASSERT_EQ(app.MessageLog.size(), 1u);
  EXPECT_EQ(app.MessageLog[0].Text, u"Cannot open file.");
  EXPECT_EQ(app.MessageLog[0].Caption, u"Vornel");

  // A user's click whose handler throws is shown the same way.
  auto* button = new TButton(main);
  button->OnClick = [](TObject*) { throw std::runtime_error("bad thing!"); };
  driver.Click(*button);
  ASSERT_EQ(app.MessageLog.size(), 2u);
  EXPECT_EQ(app.MessageLog[1].Text, u"bad thing!");
}

TEST_F(Fixture, AnExceptionInTheCreateHandlerIsShownAndTheFormLives) {
  struct Broken : TForm {
    explicit Broken(TComponent* owner) : TForm(owner) {
      OnCreate = [](TObject*) { throw rtl::Exception(u"Broken"); };
    }
  };
  Broken* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(app.MainForm(), form);
  ASSERT_EQ(app.MessageLog.size(), 1u);
  EXPECT_EQ(app.MessageLog[0].Text, u"Broken.");
}

TEST_F(Fixture, FormsAreCentredOnTheScreenOrTheirOwner) {
  auto* main = new TForm(&app);
  main->ClientWidth = 515;
  main->ClientHeight = 124;
  main->Position = poScreenCenter;
  main->Show();
  EXPECT_EQ(main->Left, (1024 - 515) / 2);
  EXPECT_EQ(main->Top, (768 - 124) / 2);
  auto* child = new TForm(main);
  child->ClientWidth = 115;
  child->ClientHeight = 24;
  child->Position = poOwnerFormCenter;
  child->Show();
  EXPECT_EQ(child->Left, main->Left + 200);
  EXPECT_EQ(child->Top, main->Top + 50);
}

TEST_F(Fixture, KeyPreviewSeesTheKeyWithItsModifiersFirst) {
  Dialog dialog(&app);
  dialog.KeyPreview = true;
  WORD seenKey = 0;
  TShiftState seenShift;
  dialog.OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
    seenKey = key;
    seenShift = shift;
    if (shift.Contains(ssCtrl)) key = 0;  // taken: the default button does not see it
  };
  dialog.ok->OnClick = Note("ok");
  driver.PressKey(dialog, 0x53, ssCtrl | ssShift | ssAlt);
  EXPECT_EQ(seenKey, 0x53);
  EXPECT_TRUE(seenShift.Contains(ssAlt));
  driver.PressKey(dialog, VK_RETURN, ssCtrl);
  EXPECT_TRUE(log.empty());
  driver.PressKey(dialog, VK_RETURN);
  EXPECT_EQ(log, std::vector<std::string>{"ok"});
}

TEST_F(Fixture, ClosingAFreeingFormReleasesItAfterTheHandler) {
  auto* form = new TForm(&app);
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  form->OnDestroy = Note("destroyed");
  form->Show();
  form->Close();
  EXPECT_TRUE(log.empty());
  driver.Pump();
  EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
  EXPECT_EQ(app.ComponentCount(), 0);
}

TEST_F(Fixture, DialogsTakeTheScriptedAnswersInOrder) {
  driver.AnswerMessageBox(IDNO);
  driver.AnswerInputBox(u"New caption");
  driver.AnswerInputBox(std::nullopt);
  driver.AnswerOpenDialog(u"C:\\pkg\\a.inf");
  EXPECT_EQ(MessageBox(u"Restart?", u"Setup", MB_YESNO), IDNO);
  EXPECT_EQ(InputBox(u"Caption", u"Name", u"old"), u"New caption");
  EXPECT_EQ(InputBox(u"Caption", u"Name", u"old"), u"old");
  TOpenDialog dialog(nullptr);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"C:\\pkg\\a.inf");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"C:\\pkg\\a.inf");
  ShowMessage(u"Done");
  EXPECT_EQ(driver.PendingAnswers(), 0u);
  EXPECT_EQ(driver.Unanswered, (std::vector<String>{u"file-open dialog: ", u"message box: Done"}));
  ASSERT_EQ(app.MessageLog.size(), 2u);
  EXPECT_EQ(app.MessageLog[0].Answer, IDNO);
}

TEST_F(Fixture, HeadlessDialogsWithoutAScriptTakeTheirDefaults) {
  app.Answerer = nullptr;
  // Nothing is done that nobody agreed to: No, not Yes.
  EXPECT_EQ(MessageBox(u"Restart?", u"Setup", MB_YESNO), IDNO);
  EXPECT_EQ(InputBox(u"Caption", u"Name", u"old"), u"old");
  TOpenDialog dialog(nullptr);
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(Fixture, PopupMenusOpenThenRunTheItemPicked) {
  auto* form = new TForm(&app);
  auto* list = new TListBox(form);
  list->Items->Add(u"a");
  auto* menu = new TPopupMenu(form);
  list->PopupMenu = menu;
  TMenuItem* install = menu->Add(u"Install Driver", u"installDriverMenu");
  menu->AddSeparator();
  install->OnClick = Note("install");
  menu->OnPopup = [&](TObject*) { install->Enabled = list->ItemIndex() >= 0; };
  EXPECT_THROW(driver.PopupItem(*list, u"installDriverMenu"), EScriptError);
  driver.Select(*list, 0);
  driver.PopupItem(*list, u"Install Driver");
  EXPECT_EQ(log, std::vector<std::string>{"install"});
  EXPECT_EQ(menu->PopupComponent, list);
  EXPECT_THROW(driver.PopupItem(*list, u"Nothing"), EScriptError);
}

TEST_F(Fixture, FindLooksThroughEveryOwnedComponent) {
  auto* owner = new TForm(&app);
  auto* inner = new TForm(owner);
  auto* edit = new TEdit(inner);
  edit->Name = u"setupCaptionEdit";
  EXPECT_EQ(&driver.Find<TEdit>(*owner, u"SETUPCAPTIONEDIT"), edit);
  EXPECT_THROW(driver.Find<TButton>(*owner, u"setupCaptionEdit"), EScriptError);
  EXPECT_THROW(driver.FindComponent(*owner, u"missing"), EScriptError);
}

}  // namespace

namespace {

TEST_F(Fixture, AWorkerServesItsOwnQueueWithoutTheApplication) {
  std::thread([] {
    int seen = 0;
    HWND window = win::CreateWindowHandle([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++seen; });
    win::PostMessage(window, win::WM_USER, 0, 0);
    win::PostQuitMessage(0);
    win::ProcessThreadMessages();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(win::HasQueuedInput());  // the quit stays for the worker's own loop
    win::DestroyWindow(window);
  }).join();
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(app.MessageLog.empty());
}

}  // namespace
