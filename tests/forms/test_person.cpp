// The machine's person: with no screen and no script, every question gets the answer that
// machine.ini's [Person] sets for it, else its cancel or No answer, and journal/dialogs.log
// holds the question with the answer taken. A setting that names no button is said (here: in the
// debug output, which gets the line that stderr gets).
#include <gtest/gtest.h>

#include <sstream>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Person.h"
#include "platform/forms/StdCtrls.h"
#include "platform/win/DebugOutput.h"
#include "tests/support/TempMachine.h"

using namespace forms;

namespace {

// Each case gets a fresh machine, application and hook. The members are built in the order they
// are declared, so said exists before the hook that pushes into it is installed.
struct PersonFixture : ::testing::Test {
  testsupport::TempMachine machine;
  TApplication app;
  std::vector<std::string> said;  // the debug output's lines
  // SetDebugOutputHook returns the hook it replaces. That hook is kept in previous so that the
  // destructor can put it back.
  win::DebugOutputHook previous =
      win::SetDebugOutputHook([this](const String& text) { said.push_back(rtl::ToUtf8(text)); });
  // The destructor body runs before the members are destroyed, so the old hook is back before said
  // goes away and the lambda can no longer reach it.
  ~PersonFixture() override { win::SetDebugOutputHook(previous); }

  // Sets [Person] key=value; a null value sets nothing.
  void Set(const char* key, const char* value) {
    // A null value leaves the key unset, so the default answer is tested. An empty string is still
    // written, as the EmptyValue and YesNoSetEmpty cases need.
    if (value) {
      ASSERT_TRUE(machine.Machine()->SetSetting("Person", key, value));
    }
  }
  // Reads journal/dialogs.log into lines. bytes starts empty, so when no log is read the result is
  // an empty vector, which is what the script test expects.
  std::vector<std::string> Dialogs() const {
    std::string bytes;
    win::ReadHostFileIfExists(machine.Machine()->JournalDir() / "dialogs.log", bytes);
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    // getline splits on '\n' and drops it. A final newline adds no empty line, so one logged
    // question compares equal to a one-element vector.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The line said of a setting that names no button, as the debug output holds it ("" for none).
std::vector<std::string> Said(const std::string& line) {
  // Example: "MessageBox=Maybe …" becomes "machine.ini [Person] MessageBox=Maybe …". An empty line
  // means nothing may be said at all.
  return line.empty() ? std::vector<std::string>{} : std::vector<std::string>{"machine.ini [Person] " + line};
}

// For message boxes the setting is checked against every button of any box, not just the buttons
// of the box asked. That is why "Yes" on an MB_OK box is journalled as a default but never said.
constexpr const char* kAnyBox =
    "names no button; it may name OK, Cancel, Yes, No, Abort, Retry or Ignore; each box's "
    "default answer is taken";

// Each bad value stands in one case only: a value is said once per process.
struct BoxCase {
  // Becomes the case's test name through the lambda at the end of INSTANTIATE_TEST_SUITE_P.
  const char* name;
  UINT flags;
  const char* setting;  // [Person] MessageBox; null for none
  // The ID that MessageBox must return and that the application's MessageLog must record.
  int answer;
  const char* journal;  // after "->"
  std::string said;     // after "machine.ini [Person] "
};

class PersonAnswersMessageBoxes : public PersonFixture, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PersonAnswersMessageBoxes, WithTheButtonSetElseTheCancelOrNoAnswer) {
  const BoxCase& c = GetParam();
  Set("MessageBox", c.setting);
  // The "\r\n" in the text shows as one space in the journal line: "Setup: Replace the file
  // C:\a.inf? -> …".
  EXPECT_EQ(MessageBox(u"Replace the file\r\nC:\\a.inf?", u"Setup", c.flags), c.answer);
  // One box was asked, so the application logs exactly one entry, and its Answer must match the
  // value returned.
  ASSERT_EQ(app.MessageLog.size(), 1u);
  EXPECT_EQ(app.MessageLog[0].Answer, c.answer);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("Setup: Replace the file C:\\a.inf? -> ") + c.journal});
  EXPECT_EQ(said, Said(c.said));
}

// Trace of OkCancelSetOne: MB_OKCANCEL with "1" matches no button, so Cancel is taken (IDCANCEL).
// The journal marks the answer as a default, and the said line lists every box's buttons. "yes"
// and "&OK" match regardless of case and access-key mark.
INSTANTIATE_TEST_SUITE_P(
    Table, PersonAnswersMessageBoxes,
    ::testing::Values(
        BoxCase{"OkAlone", MB_OK | MB_ICONERROR, nullptr, IDOK, "OK ([Person] MessageBox)", ""},
        // Yes answers the boxes that have it, so it is no fault of the setting.
        BoxCase{"OkAloneAskedForYes", MB_OK, "Yes", IDOK, "OK (default: [Person] MessageBox=Yes names no button)", ""},
        BoxCase{"YesNo", MB_YESNO, nullptr, IDNO, "No ([Person] MessageBox)", ""},
        BoxCase{"YesNoSetYes", MB_YESNO | MB_ICONQUESTION, "yes", IDYES, "Yes ([Person] MessageBox)", ""},
        BoxCase{"YesNoSetNonsense", MB_YESNO, "Maybe", IDNO, "No (default: [Person] MessageBox=Maybe names no button)",
                std::string("MessageBox=Maybe ") + kAnyBox},
        BoxCase{"YesNoSetEmpty", MB_YESNO, "", IDNO, "No (default: [Person] MessageBox= names no button)",
                std::string("MessageBox= ") + kAnyBox},
        BoxCase{"YesNoCancel", MB_YESNOCANCEL, nullptr, IDCANCEL, "Cancel ([Person] MessageBox)", ""},
        BoxCase{"YesNoCancelSetNo", MB_YESNOCANCEL, "No", IDNO, "No ([Person] MessageBox)", ""},
        BoxCase{"OkCancel", MB_OKCANCEL, nullptr, IDCANCEL, "Cancel ([Person] MessageBox)", ""},
        BoxCase{"OkCancelSetOk", MB_OKCANCEL, "OK", IDOK, "OK ([Person] MessageBox)", ""},
        BoxCase{"OkCancelSetOkWithItsAccessKey", MB_OKCANCEL, "&OK", IDOK, "OK ([Person] MessageBox)", ""},
        BoxCase{"OkCancelSetOne", MB_OKCANCEL, "1", IDCANCEL, "Cancel (default: [Person] MessageBox=1 names no button)",
                std::string("MessageBox=1 ") + kAnyBox},
        BoxCase{"RetryCancel", MB_RETRYCANCEL, nullptr, IDCANCEL, "Cancel ([Person] MessageBox)", ""},
        BoxCase{"RetryCancelSetBogus", MB_RETRYCANCEL, "bogus", IDCANCEL,
                "Cancel (default: [Person] MessageBox=bogus names no button)",
                std::string("MessageBox=bogus ") + kAnyBox},
        BoxCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, nullptr, IDABORT, "Abort ([Person] MessageBox)", ""},
        BoxCase{"AbortRetryIgnoreSetIgnore", MB_ABORTRETRYIGNORE, "Ignore", IDIGNORE, "Ignore ([Person] MessageBox)",
                ""}),
    [](const auto& info) { return info.param.name; });

// A question as a modal form: a label, and the buttons given.
struct Question : TForm {
  // Holds the OnClick handlers that ran, in order. The person's answer shows up here as "OK" or
  // "no".
  std::vector<std::string> clicked;
  // If questionName is empty, the form is asked under Name. With both flags false the form gets
  // only its label.
  Question(TComponent* owner, const String& name, const String& questionName, bool cancelButton, bool noButton)
      : TForm(owner) {
    Name = name;
    QuestionName = questionName;
    Caption = u"Confirm";
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->Caption = u"Install\n   over it?";
    // With no buttons, the person's only way out is the form's close box, as the
    // NoButtonsTheCloseBox case expects.
    if (!cancelButton && !noButton) return;
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->Caption = u"&OK";
    // The handler records the click and closes the form. The test then expects ShowModal to return
    // something other than mrNone and the form to be hidden.
    ok->OnClick = [this](TObject*) {
      clicked.push_back("OK");
      Close();
    };
    auto* no = new TButton(this);
    no->SetParent(this);
    // The restart question's No: neither a cancel button nor a modal result, only its caption.
    no->Caption = cancelButton ? u"Cancel" : u"No";
    // For the restart question, Cancel stays false. The person still finds the No button, by its
    // caption alone, as NoButtonByDefault shows.
    no->Cancel = cancelButton;
    no->OnClick = [this](TObject*) {
      clicked.push_back("no");
      Close();
    };
  }
};

struct FormCase {
  const char* name;
  const char16_t* questionName;  // "" asks under the form's Name
  bool cancelButton;             // else a button captioned No
  // When false, the test passes false for both button flags, so cancelButton only matters when
  // buttons is true.
  bool buttons;
  const char* setting;  // null for none
  // The expected clicks. The list is empty when the close box answers.
  std::vector<std::string> clicked;
  const char* journal;  // after "->"
  std::string said;     // after "machine.ini [Person] "
};

class PersonAnswersModalForms : public PersonFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(PersonAnswersModalForms, ByPressingTheButtonSetElseTheCancelOrNoButton) {
  const FormCase& c = GetParam();
  // The [Person] key is questionName when it is given, else the form's Name. Example:
  // UnderTheFormsName writes questionForm=OK.
  const String name = c.questionName[0] ? String(c.questionName) : String(u"questionForm");
  Set(rtl::ToUtf8(name).c_str(), c.setting);
  Question form(&app, u"questionForm", c.questionName, c.buttons && c.cancelButton, c.buttons && !c.cancelButton);
  const TModalResult result = form.ShowModal();
  EXPECT_NE(result, mrNone);
  EXPECT_FALSE(form.Visible);
  EXPECT_EQ(form.clicked, c.clicked);
  // The label's "\n   " is journalled as one space after the form's caption: "Confirm: Install
  // over it?".
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("Confirm: Install over it? -> ") + c.journal});
  EXPECT_EQ(said, Said(c.said));
}

// Unlike message boxes, a form's setting is checked only against that form's own button captions.
// So in YesSetWhereNoButtonSaysIt, "Yes" names neither OK nor Cancel: Cancel is pressed (clicked
// {"no"}), and the said line lists "OK or Cancel".
INSTANTIATE_TEST_SUITE_P(
    Table, PersonAnswersModalForms,
    ::testing::Values(
        FormCase{"CancelButtonByDefault",
                 u"UpGradeQuestion",
                 true,
                 true,
                 nullptr,
                 {"no"},
                 "Cancel ([Person] UpGradeQuestion)",
                 ""},
        FormCase{"OkSet", u"UpGradeQuestion", true, true, "OK", {"OK"}, "OK ([Person] UpGradeQuestion)", ""},
        FormCase{"OkSetInOtherCase", u"UpGradeQuestion", true, true, "ok", {"OK"}, "OK ([Person] UpGradeQuestion)", ""},
        FormCase{"OkSetWithItsAccessKey",
                 u"UpGradeQuestion",
                 true,
                 true,
                 "&OK",
                 {"OK"},
                 "OK ([Person] UpGradeQuestion)",
                 ""},
        FormCase{"YesSetWhereNoButtonSaysIt",
                 u"UpGradeQuestion",
                 true,
                 true,
                 "Yes",
                 {"no"},
                 "Cancel (default: [Person] UpGradeQuestion=Yes names no button)",
                 "UpGradeQuestion=Yes names no button; it may name OK or Cancel; Cancel is taken"},
        FormCase{"OneSet",
                 u"UpGradeQuestion",
                 true,
                 true,
                 "1",
                 {"no"},
                 "Cancel (default: [Person] UpGradeQuestion=1 names no button)",
                 "UpGradeQuestion=1 names no button; it may name OK or Cancel; Cancel is taken"},
        FormCase{"EmptyValue",
                 u"UpGradeQuestion",
                 true,
                 true,
                 "",
                 {"no"},
                 "Cancel (default: [Person] UpGradeQuestion= names no button)",
                 "UpGradeQuestion= names no button; it may name OK or Cancel; Cancel is taken"},
        FormCase{
            "NoButtonByDefault", u"RestartQuestion", false, true, nullptr, {"no"}, "No ([Person] RestartQuestion)", ""},
        FormCase{"OkSetOverNo", u"RestartQuestion", false, true, "OK", {"OK"}, "OK ([Person] RestartQuestion)", ""},
        FormCase{"SettingNamingNoButton",
                 u"RestartQuestion",
                 false,
                 true,
                 "Later",
                 {"no"},
                 "No (default: [Person] RestartQuestion=Later names no button)",
                 "RestartQuestion=Later names no button; it may name OK or No; No is taken"},
        FormCase{"UnderTheFormsName", u"", true, true, "OK", {"OK"}, "OK ([Person] questionForm)", ""},
        FormCase{"NoButtonsTheCloseBox",
                 u"",
                 true,
                 false,
                 "OK",
                 {},
                 "close box (default: [Person] questionForm=OK names no button)",
                 "questionForm=OK names no button; the question has none; its close box is taken"}),
    [](const auto& info) { return info.param.name; });

// Both asks use the same key with the same bad value. Each ask is journalled, but the value is
// said only once.
TEST_F(PersonFixture, ASettingThatNamesNoButtonIsSaidOnceThoughAskedAgain) {
  Set("AskedTwice", "Later");
  for (int i = 0; i < 2; ++i) {
    // Each pass builds a new form, so nothing carries over through the form itself.
    Question form(&app, u"questionForm", u"AskedTwice", true, true);
    form.ShowModal();
    EXPECT_EQ(form.clicked, std::vector<std::string>{"no"});
  }
  const std::string mark = "Confirm: Install over it? -> Cancel (default: [Person] AskedTwice=Later names no button)";
  // The extra parentheses stop the macro from splitting the braced list at its comma.
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{mark, mark}));
  EXPECT_EQ(said, Said("AskedTwice=Later names no button; it may name OK or Cancel; Cancel is taken"));
}

TEST_F(PersonFixture, InputBoxesAndFileDialogsAreCancelled) {
  // A cancelled InputBox returns the default text it was given, unchanged.
  EXPECT_EQ(InputBox(u"Setup AP Name", u"Input Name", u"old"), u"old");
  TOpenDialog dialog(nullptr);
  dialog.Title = u"Open INF";
  dialog.FileName = u"C:\\a.inf";
  // Cancelled, Execute returns false and leaves FileName as it was. The journal uses that file
  // name as the question.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"C:\\a.inf");
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Setup AP Name: Input Name -> Cancel ([Person] InputBox)",
                                                 "Open INF: C:\\a.inf -> Cancel ([Person] OpenDialog)"}));
}

TEST_F(PersonFixture, AScriptOrAScreenAnswersInsteadOfThePerson) {
  // This answerer replaces the person for every kind of question, so nothing reaches dialogs.log.
  struct Script : TDialogAnswerer {
    int MessageBox(const String&, const String&, UINT) override { return IDYES; }
    bool InputQuery(const String&, const String&, String&) override { return false; }
    bool OpenFile(const String&, const String&, const String&, String&) override { return false; }
    // The result set here is what ShowModal returns, as the check on mrOk shows.
    void ModalShown(TCustomForm& form) override { form.ModalResult = mrOk; }
  } script;
  app.Answerer = &script;
  EXPECT_EQ(MessageBox(u"Restart?", u"Setup", MB_YESNO), IDYES);
  Question form(&app, u"questionForm", u"", true, true);
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PersonFixture, TheScreenIsWantedOnceBeforeTheFirstWindowOrQuestion) {
  auto* form = new TForm(&app);
  int wanted = 0;
  bool visibleWhenWanted = true;
  // Also records whether the form was already visible when the screen was wanted.
  app.OnScreenWanted = [&] {
    ++wanted;
    visibleWhenWanted = form->Visible;
  };
  EXPECT_EQ(wanted, 0);
  form->Show();
  EXPECT_EQ(wanted, 1);
  // The screen is wanted before the first form becomes visible, not after.
  EXPECT_FALSE(visibleWhenWanted);
  EXPECT_EQ(MessageBox(u"Done", u"Setup", MB_OK), IDOK);
  // A later question does not want the screen again; the count stays at 1.
  EXPECT_EQ(wanted, 1);

  // A question before any window wants it too.
  TApplication second;
  int secondWanted = 0;
  second.OnScreenWanted = [&] { ++secondWanted; };
  second.MessageBox(u"'eight' is not a valid integer value.", u"Vornel", MB_OK | MB_ICONERROR);
  EXPECT_EQ(secondWanted, 1);
}

TEST(MachinePerson, IsThereOnlyOnAMachine) {
  {
    testsupport::TempMachine machine;
    // Within the TempMachine's scope there is always a machine person.
    EXPECT_NE(MachinePerson(), nullptr);
  }
  // Outside that scope there is a person only when the WINSIM_MACHINE environment variable names a
  // machine, so the null check runs only without it.
  if (!std::getenv("WINSIM_MACHINE")) {
    EXPECT_EQ(MachinePerson(), nullptr);
  }
}

}  // namespace
