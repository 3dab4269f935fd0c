// The machine's person: with no screen and no script, every question gets the answer that
// machine.ini's [Person] sets for it, else its cancel or No answer, and journal/dialogs.log
// holds the question with the answer taken.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Person.h"
#include "platform/forms/StdCtrls.h"
#include "tests/support/TempMachine.h"

using namespace forms;

namespace {

struct PersonFixture : ::testing::Test {
  testsupport::TempMachine machine;
  TApplication app;

  void Set(const char* key, const char* value) {
    if (*value) {
      ASSERT_TRUE(machine.Machine()->SetSetting("Person", key, value));
    }
  }
  std::vector<std::string> Dialogs() const {
    std::string bytes;
    win::ReadHostFileIfExists(machine.Machine()->JournalDir() / "dialogs.log", bytes);
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

struct BoxCase {
  const char* name;
  UINT flags;
  const char* setting;  // [Person] MessageBox; "" for none
  int answer;
  const char* journal;
};

class PersonAnswersMessageBoxes : public PersonFixture, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PersonAnswersMessageBoxes, WithTheButtonSetElseTheCancelOrNoAnswer) {
  const BoxCase& c = GetParam();
  Set("MessageBox", c.setting);
  EXPECT_EQ(MessageBox(u"Replace the file\r\nC:\\a.inf?", u"Setup", c.flags), c.answer);
  ASSERT_EQ(app.MessageLog.size(), 1u);
  EXPECT_EQ(app.MessageLog[0].Answer, c.answer);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("Setup: Replace the file C:\\a.inf? -> ") + c.journal +
                                                " ([Person] MessageBox)"});
}

INSTANTIATE_TEST_SUITE_P(Table, PersonAnswersMessageBoxes,
                         ::testing::Values(BoxCase{"OkAlone", MB_OK | MB_ICONERROR, "", IDOK, "OK"},
                                           BoxCase{"OkAloneAskedForYes", MB_OK, "Yes", IDOK, "OK"},
                                           BoxCase{"YesNo", MB_YESNO, "", IDNO, "No"},
                                           BoxCase{"YesNoSetYes", MB_YESNO | MB_ICONQUESTION, "yes", IDYES, "Yes"},
                                           BoxCase{"YesNoSetNonsense", MB_YESNO, "Maybe", IDNO, "No"},
                                           BoxCase{"YesNoCancel", MB_YESNOCANCEL, "", IDCANCEL, "Cancel"},
                                           BoxCase{"YesNoCancelSetNo", MB_YESNOCANCEL, "No", IDNO, "No"},
                                           BoxCase{"OkCancel", MB_OKCANCEL, "", IDCANCEL, "Cancel"},
                                           BoxCase{"OkCancelSetOk", MB_OKCANCEL, "OK", IDOK, "OK"},
                                           BoxCase{"RetryCancel", MB_RETRYCANCEL, "", IDCANCEL, "Cancel"},
                                           BoxCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, "", IDABORT, "Abort"},
                                           BoxCase{"AbortRetryIgnoreSetIgnore", MB_ABORTRETRYIGNORE, "Ignore", IDIGNORE,
                                                   "Ignore"}),
                         [](const auto& info) { return info.param.name; });

// A question as a modal form: a label, and the buttons given.
struct Question : TForm {
  std::vector<std::string> clicked;
  Question(TComponent* owner, const String& name, const String& questionName, bool cancelButton, bool noButton)
      : TForm(owner) {
    Name = name;
    QuestionName = questionName;
    Caption = u"Confirm";
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->Caption = u"Install\n   over it?";
    if (!cancelButton && !noButton) return;
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->Caption = u"&OK";
    ok->OnClick = [this](TObject*) {
      clicked.push_back("OK");
      Close();
    };
    auto* no = new TButton(this);
    no->SetParent(this);
    // The restart question's No: neither a cancel button nor a modal result, only its caption.
    no->Caption = cancelButton ? u"Cancel" : u"No";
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
  bool buttons;
  const char* setting;
  std::vector<std::string> clicked;
  const char* journal;
};

class PersonAnswersModalForms : public PersonFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(PersonAnswersModalForms, ByPressingTheButtonSetElseTheCancelOrNoButton) {
  const FormCase& c = GetParam();
  const String name = c.questionName[0] ? String(c.questionName) : String(u"questionForm");
  Set(rtl::ToUtf8(name).c_str(), c.setting);
  Question form(&app, u"questionForm", c.questionName, c.buttons && c.cancelButton, c.buttons && !c.cancelButton);
  const TModalResult result = form.ShowModal();
  EXPECT_NE(result, mrNone);
  EXPECT_FALSE(form.Visible);
  EXPECT_EQ(form.clicked, c.clicked);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("Confirm: Install over it? -> ") + c.journal +
                                                " ([Person] " + rtl::ToUtf8(name) + ")"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, PersonAnswersModalForms,
    ::testing::Values(FormCase{"CancelButtonByDefault", u"UpGradeQuestion", true, true, "", {"no"}, "Cancel"},
                      FormCase{"OkSet", u"UpGradeQuestion", true, true, "OK", {"OK"}, "OK"},
                      FormCase{"OkSetInOtherCase", u"UpGradeQuestion", true, true, "ok", {"OK"}, "OK"},
                      FormCase{"NoButtonByDefault", u"RestartQuestion", false, true, "", {"no"}, "No"},
                      FormCase{"OkSetOverNo", u"RestartQuestion", false, true, "OK", {"OK"}, "OK"},
                      FormCase{"SettingNamingNoButton", u"RestartQuestion", false, true, "Later", {"no"}, "No"},
                      FormCase{"UnderTheFormsName", u"", true, true, "OK", {"OK"}, "OK"},
                      FormCase{"NoButtonsTheCloseBox", u"", true, false, "OK", {}, "close box"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PersonFixture, InputBoxesAndFileDialogsAreCancelled) {
  EXPECT_EQ(InputBox(u"Setup AP Name", u"Input Name", u"old"), u"old");
  TOpenDialog dialog(nullptr);
  dialog.Title = u"Open INF";
  dialog.FileName = u"C:\\a.inf";
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, u"C:\\a.inf");
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Setup AP Name: Input Name -> Cancel ([Person] InputBox)",
                                                 "Open INF: C:\\a.inf -> Cancel ([Person] OpenDialog)"}));
}

TEST_F(PersonFixture, AScriptOrAScreenAnswersInsteadOfThePerson) {
  struct Script : TDialogAnswerer {
    int MessageBox(const String&, const String&, UINT) override { return IDYES; }
    bool InputQuery(const String&, const String&, String&) override { return false; }
    bool OpenFile(const String&, const String&, const String&, String&) override { return false; }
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
  app.OnScreenWanted = [&] {
    ++wanted;
    visibleWhenWanted = form->Visible;
  };
  EXPECT_EQ(wanted, 0);
  form->Show();
  EXPECT_EQ(wanted, 1);
  EXPECT_FALSE(visibleWhenWanted);
  EXPECT_EQ(MessageBox(u"Done", u"Setup", MB_OK), IDOK);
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
    EXPECT_NE(MachinePerson(), nullptr);
  }
  if (!std::getenv("WINSIM_MACHINE")) {
    EXPECT_EQ(MachinePerson(), nullptr);
  }
}

}  // namespace
