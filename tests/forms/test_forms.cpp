/*
 * Tests the form runtime without a screen, with a TScriptDriver standing in for the user and for
 * the dialogs' answers. Modal loops run until a scripted key, click or close ends them. A modal
 * form that no script answers is cancelled and listed in driver.Unanswered. Other tests cover
 * main-form creation, messages posted from another thread, Synchronize and self-freeing threads,
 * the order of destruction between owners, reentrant message pumping, timers on the driver's
 * clock, and handler exceptions shown as message boxes in app.MessageLog. Keyboard tables cover
 * default and cancel buttons, tab stops and arrow keys. Each test gets a fresh app, driver and log
 * from Fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Process.h"

using namespace forms;
using win::DWORD;

namespace {

// A private message number for tests that post progress values to a form's message map; each
// handler reads LParam.
constexpr UINT WM_PROGRESS = 1192;

// Shared state: the application, the scripted driver, and a log that handlers from Note append to.
struct Fixture : ::testing::Test {
  TApplication app;
  TScriptDriver driver;
  std::vector<std::string> log;

  TNotifyEvent Note(std::string what) {
    // Captures this and a copy of the label, so the handler must not outlive the fixture.
    return [this, what](TObject*) { log.push_back(what); };
  }
};

// A dialog with an OK button (default, answers mrOk) and a Cancel button (cancel, mrCancel).
struct Dialog : TForm {
  // Created with the dialog as owner, so the dialog's destruction takes them with it.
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

// One modal scenario: the answer script run once the dialog's modal loop starts, the result
// ShowModal must return, and the handler labels in the order they fire.
struct ModalCase {
  const char* name;
  std::function<void(TScriptDriver&, TCustomForm&)> answer;
  TModalResult expected;
  std::vector<std::string> fired;
};

class ModalResults : public Fixture, public ::testing::WithParamInterface<ModalCase> {};

// After ShowModal returns, the dialog must be hidden and the scripted answer used up.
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

// Enter clicks the default button, which gives mrOk; Escape clicks the cancel button. The close
// box fires only OnClose and yields mrCancel. The OkButton case searches from the dialog's owner,
// the application, and relies on Find looking through nested owned components.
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

// OnCloseQuery refuses the first close and allows the second; the refused Escape must leave the
// loop running.
TEST_F(Fixture, CloseQueryCanKeepAModalFormOpen) {
  Dialog dialog(&app);
  int asked = 0;
  // The first call sets asked to 1, and 1 > 1 is false; the second sets it to 2 and allows the
  // close.
  dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
  driver.AnswerModal([&](TCustomForm& form) {
    driver.PressKey(form, VK_ESCAPE);                      // refused: the loop goes on
    win::PostMessage(form.Handle(), win::WM_CLOSE, 0, 0);  // the close box, asked again
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

// No AnswerModal is registered, so the loop is cancelled and an entry naming the form is recorded.
TEST_F(Fixture, AModalFormWithoutAnAnswerIsCancelledAndReported) {
  Dialog dialog(&app);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(driver.Unanswered, std::vector<String>{u"modal form: Dialog"});
}

TEST_F(Fixture, CreateFormMakesTheFirstFormTheMainFormAfterItsCreateHandler) {
  struct Main : TForm {
    // Starts as a non-null value that is never dereferenced, so a null reading proves the handler
    // ran and stored the main form.
    TCustomForm* mainDuringCreate = reinterpret_cast<TCustomForm*>(1);
    explicit Main(TComponent* owner) : TForm(owner) {
      OnCreate = [this](TObject*) { mainDuringCreate = Application->MainForm(); };
    }
  };
  Main* first = nullptr;
  Main* second = nullptr;
  // CreateForm constructs the pointee type and stores it in the pointer. The first form's OnCreate
  // runs before it becomes MainForm, which is why it saw null.
  app.CreateForm(first);
  app.CreateForm(second);
  EXPECT_EQ(first->mainDuringCreate, nullptr);
  EXPECT_EQ(app.MainForm(), first);
  EXPECT_EQ(second->mainDuringCreate, first);
  EXPECT_EQ(second->Owner(), &app);
}

// Without a main form, Run must return at once instead of waiting for messages.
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
  // The worker posts 200 values and then WM_CLOSE. The queue keeps posting order, so the close is
  // handled only after all 200.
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

// Synchronize from the worker must run its closure on the main thread inside ShowModal's loop;
// setting ModalResult there ends that loop with mrOk.
TEST_F(Fixture, SynchronizeFromAWorkerRunsInsideAModalLoop) {
  Dialog dialog(&app);
  DWORD mainThread = win::GetCurrentThreadId();
  DWORD ranOn = 0;
  std::thread worker;
  driver.AnswerModal([&](TCustomForm& form) {
    // Started from inside the answer callback and joined only after ShowModal returns, because the
    // closure needs the main thread's loop to run.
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
    // Built with true and started explicitly below. FreeOnTerminate makes the thread delete
    // itself, which the destructor reports through the gone flag.
    Worker(std::atomic<bool>* g) : TThread(true), gone(g) { FreeOnTerminate = true; }
    ~Worker() override { *gone = true; }
    void Execute() override { ReturnValue = 7; }
  };
  TForm* main = nullptr;
  app.CreateForm(main);
  std::atomic<bool> gone{false};
  DWORD ranOn = 0;
  auto* worker = new Worker(&gone);
  // Runs on the main thread and closes the main form, which ends app.Run.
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

// The owner's OnDestroy runs while its owned form still exists; the owned form and its timer are
// destroyed afterwards.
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
  // Taken before Free so the window can be checked for destruction afterwards.
  HWND ownedHandle = owned->Handle();
  owner->Free();
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "owned"}));
  EXPECT_FALSE(win::IsWindow(ownedHandle));
  // The timer went with its owner, so advancing the clock past its interval adds no entry.
  driver.AdvanceClock(5000);
  EXPECT_EQ(log.size(), 2u);
}

// The handler for LParam 1 pumps again, which handles messages 2 and 3 in full before "end 1" is
// logged.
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

// The timer ticks first at 1000 ms, since 999 gives nothing and one more gives a tick. A 10000 ms
// jump yields a single tick, and a disabled timer gives none.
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
  // The new 100 ms interval applies once the timer is enabled again.
  timer->SetInterval(100);
  timer->SetEnabled(true);
  driver.AdvanceClock(100);
  EXPECT_EQ(log.size(), 3u);
}

// A throw from a message handler is caught by the loop, shown as a message box captioned with
// app.Title, and later messages are still handled. "Cannot open file" is logged with a period
// added, while "bad thing!" already ends in punctuation and is logged unchanged.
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
  // A std::runtime_error is caught as well, and its what() text is shown.
  button->OnClick = [](TObject*) { throw std::runtime_error("bad thing!"); };
  driver.Click(*button);
  ASSERT_EQ(app.MessageLog.size(), 2u);
  EXPECT_EQ(app.MessageLog[1].Text, u"bad thing!");
}

// The throw in OnCreate is shown as "Broken." but does not stop the form from becoming MainForm.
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

// The expected values fit a 1024 by 768 screen: Left is (1024 - 515) / 2 = 254 and Top is (768 -
// 124) / 2 = 322. The child's offsets 200 and 50 are (515 - 115) / 2 and (124 - 24) / 2.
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
  // All three modifiers reach the preview handler, and Ctrl makes it clear the key.
  driver.PressKey(dialog, 0x53, ssCtrl | ssShift | ssAlt);
  EXPECT_EQ(seenKey, 0x53);
  EXPECT_TRUE(seenShift.Contains(ssAlt));
  // Ctrl+Enter was cleared by the preview, so the default button is not clicked; plain Enter then
  // reaches it.
  driver.PressKey(dialog, VK_RETURN, ssCtrl);
  EXPECT_TRUE(log.empty());
  driver.PressKey(dialog, VK_RETURN);
  EXPECT_EQ(log, std::vector<std::string>{"ok"});
}

// A dialog with a default button, a cancel button, a plain button, an edit and a memo, each
// button's click noted.
struct KeyDialog : TForm {
  // Owned by the dialog; ok is the default button, cancel is the cancel button, and other is
  // neither.
  TButton* ok = new TButton(this);
  TButton* cancel = new TButton(this);
  TButton* other = new TButton(this);
  TEdit* edit = new TEdit(this);
  TMemo* memo = new TMemo(this);
  KeyDialog(TComponent* owner, std::vector<std::string>& log) : TForm(owner) {
    ok->Default = true;
    cancel->Cancel = true;
    // Each handler holds the test's log by reference and its own copy of the name, so log must
    // outlive the dialog.
    for (auto [button, name] : {std::pair{ok, "ok"}, {cancel, "cancel"}, {other, "other"}})
      button->OnClick = [&log, name = std::string(name)](TObject*) { log.push_back(name); };
  }
};

// One key rule: which control has the focus, the key pressed, and which button's click must
// follow.
struct KeyRuleCase {
  const char* name;
  const char* focus;  // the control that has the focus: ok, cancel, other, edit, memo, a disabled other, none
  WORD key;
  const char* clicked;  // "" for none
};

class KeyRules : public Fixture, public ::testing::WithParamInterface<KeyRuleCase> {};

TEST_P(KeyRules, ClickTheFocusedTheDefaultOrTheCancelButton) {
  const KeyRuleCase& c = GetParam();
  KeyDialog dialog(&app, log);
  const std::string focus = c.focus;
  if (focus == "ok") dialog.ok->SetFocus();
  if (focus == "cancel") dialog.cancel->SetFocus();
  if (focus == "other" || focus == "disabledOther") dialog.other->SetFocus();
  // Focus is given first and the button is disabled afterwards, so the focused control is a
  // disabled button.
  if (focus == "disabledOther") dialog.other->Enabled = false;
  if (focus == "edit") dialog.edit->SetFocus();
  if (focus == "memo") dialog.memo->SetFocus();
  // PressKey reports whether the key was handled, and that must be true exactly when a button was
  // clicked.
  EXPECT_EQ(UserActions::PressKey(dialog, c.key), *c.clicked != 0);
  EXPECT_EQ(log, *c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
}

// Enter clicks a focused button, otherwise the default button, except in a memo or on a disabled
// button. Space clicks only a focused button. Escape clicks the cancel button wherever the focus
// is.
const KeyRuleCase kKeyRules[] = {
    {"EnterOnTheDefault", "ok", VK_RETURN, "ok"},
    {"EnterOnTheCancelButton", "cancel", VK_RETURN, "cancel"},
    {"EnterOnAnotherButton", "other", VK_RETURN, "other"},
    {"EnterOnAnEdit", "edit", VK_RETURN, "ok"},
    {"EnterInAMemo", "memo", VK_RETURN, ""},
    {"EnterWithoutFocus", "none", VK_RETURN, "ok"},
    {"EnterOnADisabledButton", "disabledOther", VK_RETURN, ""},
    {"SpaceOnTheDefault", "ok", VK_SPACE, "ok"},
    {"SpaceOnTheCancelButton", "cancel", VK_SPACE, "cancel"},
    {"SpaceOnAnotherButton", "other", VK_SPACE, "other"},
    {"SpaceOnAnEdit", "edit", VK_SPACE, ""},
    {"SpaceWithoutFocus", "none", VK_SPACE, ""},
    {"EscapeOnTheDefault", "ok", VK_ESCAPE, "cancel"},
    {"EscapeOnTheCancelButton", "cancel", VK_ESCAPE, "cancel"},
    {"EscapeOnAnotherButton", "other", VK_ESCAPE, "cancel"},
    {"EscapeInAMemo", "memo", VK_ESCAPE, "cancel"},
    {"EscapeWithoutFocus", "none", VK_ESCAPE, "cancel"},
};

INSTANTIATE_TEST_SUITE_P(Table, KeyRules, ::testing::ValuesIn(kKeyRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A form with a button, a group box of three radio buttons (the second checked), a check box, a
// disabled button, a group box of radio buttons none of which is checked, and a page control
// whose second page is not the active one; placed in another order than their tab order.
struct TabForm : TForm {
  // Construction order differs from the TabOrder values set in the constructor, so the walk
  // depends on TabOrder and not on creation order.
  TCheckBox* check = new TCheckBox(this);
  TButton* first = new TButton(this);
  TGroupBox* group = new TGroupBox(this);
  TRadioButton* r1 = new TRadioButton(group);
  TRadioButton* r2 = new TRadioButton(group);
  TRadioButton* r3 = new TRadioButton(group);
  TButton* disabled = new TButton(this);
  TGroupBox* unchecked = new TGroupBox(this);
  TRadioButton* u1 = new TRadioButton(unchecked);
  TPageControl* pages = new TPageControl(this);
  TTabSheet* shown = new TTabSheet(this);
  TTabSheet* behind = new TTabSheet(this);
  TButton* onShown = new TButton(shown);
  TButton* onBehind = new TButton(behind);
  TabForm(TComponent* owner, std::vector<std::string>& log) : TForm(owner) {
    first->TabOrder = 0;
    group->TabOrder = 1;
    check->TabOrder = 2;
    disabled->TabOrder = 3;
    disabled->Enabled = false;
    unchecked->TabOrder = 4;
    pages->TabOrder = 5;
    // Both sheets join the page control; shown is the one whose button the walk reaches, behind is
    // never reached.
    shown->SetPageControl(pages);
    behind->SetPageControl(pages);
    for (auto [radio, name] : {std::pair{r1, "r1"}, {r2, "r2"}, {r3, "r3"}})
      radio->OnClick = [&log, name = std::string(name)](TObject*) { log.push_back(name); };
    // Checking r2 fires its OnClick, so the log is cleared before any test looks at it.
    r2->SetChecked(true);
    log.clear();
  }
  // The controls that Tab (or Shift+Tab) goes to, pressed `count` times.
  std::vector<TWinControl*> Walk(int count, TShiftState shift = {}) {
    std::vector<TWinControl*> reached;
    for (int i = 0; i < count; ++i) {
      UserActions::PressKey(*this, VK_TAB, shift);
      reached.push_back(ActiveControl());
    }
    return reached;
  }
};

TEST_F(Fixture, TabStopsOnceAtTheCheckedRadioButtonOfAGroupAndGoesRound) {
  TabForm form(&app, log);
  form.Show();
  // Shown, the form has the focus on its first tab stop.
  EXPECT_EQ(form.ActiveControl(), form.first);
  // The group box, the disabled button, the group without a checked button, the page control's
  // hidden page and the tab sheets themselves take no stop.
  EXPECT_EQ(form.Walk(5), (std::vector<TWinControl*>{form.r2, form.check, form.pages, form.onShown, form.first}));
  // Backwards from first wraps to onShown, then pages, then check.
  EXPECT_EQ(form.Walk(3, ssShift), (std::vector<TWinControl*>{form.onShown, form.pages, form.check}));
  EXPECT_TRUE(log.empty()) << "Tab checked a radio button";
  // Ctrl+Tab is not the form's.
  EXPECT_FALSE(UserActions::PressKey(form, VK_TAB, ssCtrl));
}

TEST_F(Fixture, TheArrowKeysMoveWithinTheGroupAndCheckTheRadioButtonTheyReach) {
  TabForm form(&app, log);
  form.Show();
  form.r2->SetFocus();
  // Down from r2 moves to r3, checks it and unchecks r2, which fires r3's OnClick.
  EXPECT_TRUE(UserActions::PressKey(form, VK_DOWN));
  EXPECT_EQ(form.ActiveControl(), form.r3);
  EXPECT_TRUE(form.r3->Checked());
  EXPECT_FALSE(form.r2->Checked());
  // Round within the group, never out of it.
  EXPECT_TRUE(UserActions::PressKey(form, VK_RIGHT));
  EXPECT_EQ(form.ActiveControl(), form.r1);
  EXPECT_TRUE(UserActions::PressKey(form, VK_UP));
  EXPECT_EQ(form.ActiveControl(), form.r3);
  EXPECT_EQ(log, (std::vector<std::string>{"r3", "r1", "r3"}));
  // The group's one stop moved with the check: Shift+Tab leaves the group, Tab comes back to r3.
  log.clear();
  EXPECT_EQ(form.Walk(1, ssShift), std::vector<TWinControl*>{form.first});
  EXPECT_EQ(form.Walk(1), std::vector<TWinControl*>{form.r3});
  EXPECT_TRUE(log.empty());
}

// The focused edit keeps Down: PressKey reports it unhandled and the focus stays on the edit.
TEST_F(Fixture, TheArrowKeysAreTheFocusedEditsOwn) {
  TabForm form(&app, log);
  auto* edit = new TEdit(&form);
  edit->SetFocus();
  EXPECT_FALSE(UserActions::PressKey(form, VK_DOWN));
  EXPECT_EQ(form.ActiveControl(), edit);
}

// With caFree the release waits for the next pump; nothing is destroyed during Close, and
// afterwards the application owns no components.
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

// Answers are used in the order given for each kind of dialog. A nullopt input answer returns the
// default "old". The second Execute has no answer, so it returns false and keeps FileName. That
// dialog and ShowMessage are listed in Unanswered.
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

// With no answerer, each dialog takes the answer that changes nothing: No, the default text, or no
// file.
TEST_F(Fixture, HeadlessDialogsWithoutAScriptTakeTheirDefaults) {
  app.Answerer = nullptr;
  // Nothing is done that nobody agreed to: No, not Yes.
  EXPECT_EQ(MessageBox(u"Restart?", u"Setup", MB_YESNO), IDNO);
  EXPECT_EQ(InputBox(u"Caption", u"Name", u"old"), u"old");
  TOpenDialog dialog(nullptr);
  EXPECT_FALSE(dialog.Execute());
}

// OnPopup runs before the pick, so the item's Enabled reflects the list's selection at that
// moment.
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
  // Nothing is selected yet, so OnPopup disables the item and picking it raises EScriptError. The
  // item is named by its component name here and by its caption below.
  EXPECT_THROW(driver.PopupItem(*list, u"installDriverMenu"), EScriptError);
  driver.Select(*list, 0);
  driver.PopupItem(*list, u"Install Driver");
  EXPECT_EQ(log, std::vector<std::string>{"install"});
  EXPECT_EQ(menu->PopupComponent, list);
  EXPECT_THROW(driver.PopupItem(*list, u"Nothing"), EScriptError);
}

// Find ignores case, searches components owned by owned forms, and raises EScriptError for the
// wrong class or an unknown name.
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

// A worker thread with its own window and queue handles its message without the application. The
// quit it posts stays queued, and the application is neither terminated nor shown an error.
TEST_F(Fixture, AWorkerServesItsOwnQueueWithoutTheApplication) {
  std::thread([] {
    int seen = 0;
    // The window procedure counts each message it receives in seen.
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
