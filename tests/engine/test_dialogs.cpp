// The confirmation and restart dialogs through the scripted form driver: their texts and layout,
// and how each way of closing them answers.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/completeMsgForm.h"
#include "engine/confirmUpgradeForm.h"
#include "platform/forms/ScriptDriver.h"
#include "tests/support/TempMachine.h"

namespace {

// One expected bounds row. The control is looked up on the form by name rather than through a
// field.
struct Geometry {
  const char16_t* name;
  int left, top, width, height;
};

// Each mismatch is reported with the control's name, so one failed row shows which control and
// which side differ.
void ExpectGeometry(forms::TScriptDriver& driver, forms::TComponent& form, std::initializer_list<Geometry> rows) {
  for (const Geometry& g : rows) {
    auto& control = driver.Find<forms::TControl>(form, g.name);
    EXPECT_EQ(control.Left, g.left) << rtl::ToUtf8(g.name);
    EXPECT_EQ(control.Top, g.top) << rtl::ToUtf8(g.name);
    EXPECT_EQ(control.Width, g.width) << rtl::ToUtf8(g.name);
    EXPECT_EQ(control.Height, g.height) << rtl::ToUtf8(g.name);
  }
}

// installed fills the "Current Version" label and step fills the "Install Version" label. Their
// distinct names and versions show which source each label reads from.
class Dialogs : public testing::Test {
 protected:
  Dialogs() {
    installed.displayName = u"Tuner Driver";
    installed.displayVersion = u"1.2.0.0";
    step.InstallDisplayName = u"Tuner Driver 2";
    step.InstallVersion = u"2.0.0.0";
  }
  // Shows the confirmation modally, answered by `action`; gives the answer.
  bool Ask(int mode, const std::function<void(TconfirmUpDownGradeForm&)>& action) {
    // The answer handler is registered before ShowModal, because ShowModal is what runs it.
    // m_bAnswer is read only after the modal loop has ended.
    auto form = std::make_unique<TconfirmUpDownGradeForm>(&*forms::Application, &installed, &step, mode);
    // The reference dynamic_cast throws std::bad_cast if the shown form is of another type, so a
    // wrong dialog fails loudly.
    driver.AnswerModal([&](forms::TCustomForm& shown) { action(dynamic_cast<TconfirmUpDownGradeForm&>(shown)); });
    form->ShowModal();
    return form->m_bAnswer;
  }

  testsupport::TempMachine machine;
  forms::TApplication application;
  forms::TScriptDriver driver;
  OsUninstallData installed;
  OneSetupParam step{u"Install_Step_", 6100064, 0};
};

struct ModeCase {
  int mode;
  const char16_t* caption;
  const char16_t* question;
};

class ConfirmationMode : public Dialogs, public testing::WithParamInterface<ModeCase> {};

// m_bAnswer starts out false before any answer. The name and the version go on their own lines,
// indented by three and four blanks.
TEST_P(ConfirmationMode, GivesItsCaptionQuestionAndBothVersions) {
  TconfirmUpDownGradeForm form(&*forms::Application, &installed, &step, GetParam().mode);
  EXPECT_EQ(form.Caption, GetParam().caption);
  EXPECT_EQ(form.confirmMsgLabel->Caption, GetParam().question);
  EXPECT_EQ(form.pcVerInfoLabel->Caption, u"Current Version Infomation : \n   Tuner Driver\n    1.2.0.0");
  EXPECT_EQ(form.installVerLabel->Caption, u"Install Version Infomation : \n   Tuner Driver 2\n    2.0.0.0");
  EXPECT_FALSE(form.m_bAnswer);
  EXPECT_EQ(form.m_mode, GetParam().mode);
}

// Only mode 2 gives the down-grade texts. Modes 0, 1 and 3 all fall back to the up-grade caption
// and question.
INSTANTIATE_TEST_SUITE_P(Modes, ConfirmationMode,
                         testing::Values(ModeCase{1, u"Confirm UpGrade", u"Do You want to up grade?"},
                                         ModeCase{2, u"Confirm DownGrade", u"Do You want to down grade?"},
                                         ModeCase{0, u"Confirm UpGrade", u"Do You want to up grade?"},
                                         ModeCase{3, u"Confirm UpGrade", u"Do You want to up grade?"}));

// Sizes and positions are in pixels as designed. OK is the default button, answering Enter, and
// Cancel is the cancel button, answering Escape.
TEST_F(Dialogs, ConfirmationIsLaidOutAsDesigned) {
  TconfirmUpDownGradeForm form(&*forms::Application, &installed, &step, 1);
  EXPECT_EQ(form.ClientWidth, 485);
  EXPECT_EQ(form.ClientHeight, 213);
  EXPECT_EQ(form.BorderStyle, forms::bsDialog);
  EXPECT_EQ(form.Position, forms::poScreenCenter);
  ExpectGeometry(driver, form,
                 {{u"Bevel1", 8, 8, 469, 161}, {u"OKBtn", 72, 180, 75, 25}, {u"CancelBtn", 349, 180, 75, 25}});
  EXPECT_EQ(form.pcVerInfoLabel->Left, 24);
  EXPECT_EQ(form.pcVerInfoLabel->Top, 28);
  EXPECT_EQ(form.installVerLabel->Left, 24);
  EXPECT_EQ(form.installVerLabel->Top, 88);
  EXPECT_EQ(form.confirmMsgLabel->Left, 24);
  EXPECT_EQ(form.confirmMsgLabel->Top, 144);
  EXPECT_EQ(form.confirmMsgLabel->Font.Name, u"Tahoma");
  EXPECT_EQ(form.confirmMsgLabel->Font.Size, 9);
  EXPECT_TRUE(form.confirmMsgLabel->Font.Bold);
  EXPECT_EQ(form.OKBtn->Caption, u"OK");
  EXPECT_TRUE(form.OKBtn->Default);
  EXPECT_EQ(form.OKBtn->ModalResult, forms::mrOk);
  EXPECT_EQ(form.CancelBtn->Caption, u"Cancel");
  EXPECT_TRUE(form.CancelBtn->Cancel);
  EXPECT_EQ(form.CancelBtn->ModalResult, forms::mrCancel);
}

// With an empty version, the four-blank indent of the third line remains and nothing follows it.
TEST_F(Dialogs, AnInstalledProgramWithoutVersionLeavesTheThirdLineEmpty) {
  installed.displayVersion.clear();
  TconfirmUpDownGradeForm form(&*forms::Application, &installed, &step, 2);
  EXPECT_EQ(form.pcVerInfoLabel->Caption, u"Current Version Infomation : \n   Tuner Driver\n    ");
}

// Five modal shows use five handlers in turn. Enter and OK give true; Escape, Cancel and the close
// box give false. An empty Unanswered shows that no handler was left queued.
TEST_F(Dialogs, OnlyOkAndEnterAnswerYes) {
  EXPECT_TRUE(Ask(1, [&](TconfirmUpDownGradeForm& f) { driver.PressKey(f, 13); }));
  EXPECT_TRUE(Ask(1, [&](TconfirmUpDownGradeForm& f) { driver.Click(*f.OKBtn); }));
  EXPECT_FALSE(Ask(2, [&](TconfirmUpDownGradeForm& f) { driver.PressKey(f, 27); }));
  EXPECT_FALSE(Ask(2, [&](TconfirmUpDownGradeForm& f) { driver.Click(*f.CancelBtn); }));
  EXPECT_FALSE(Ask(2, [&](TconfirmUpDownGradeForm& f) { driver.CloseBox(f); }));
  EXPECT_TRUE(driver.Unanswered.empty());
}

// One "\n" is added per line read. A missing log file leaves the stream failed, so the loop never
// runs and the result is "".
std::string RestartLog(const testsupport::TempMachine& machine) {
  std::ifstream in(machine.Root() / "journal" / "restart.log");
  std::string all, line;
  while (std::getline(in, line)) all += line + "\n";
  return all;
}

// The form is made with rtl::New and released with Free at the end. Both buttons carry ModalResult
// mrNone, so their modal result alone does not close the dialog.
TEST_F(Dialogs, RestartQuestionIsLaidOutWithItsText) {
  auto* form = rtl::New<TinstallCompleteForm>(&*forms::Application);
  EXPECT_EQ(form->Caption, u"Message");
  EXPECT_EQ(form->ClientWidth, 333);
  EXPECT_EQ(form->ClientHeight, 134);
  EXPECT_EQ(form->BorderStyle, forms::bsDialog);
  EXPECT_EQ(form->Position, forms::poScreenCenter);
  EXPECT_EQ(form->Constraints.MinWidth, 270);
  EXPECT_EQ(form->Constraints.MinHeight, 33);
  EXPECT_FALSE(form->Scaled);
  EXPECT_EQ(form->completeMsgStaticText->Caption,
            u"A reboot is requied to complete the install.\n Do you want to restart PC now?");
  EXPECT_EQ(form->completeMsgStaticText->Alignment, forms::taCenter);
  EXPECT_FALSE(form->completeMsgStaticText->AutoSize);
  ExpectGeometry(
      driver, *form,
      {{u"completeMsgStaticText", 0, 21, 329, 36}, {u"okButton", 44, 88, 75, 25}, {u"noButton", 208, 88, 75, 25}});
  for (forms::TControl* c :
       {static_cast<forms::TControl*>(form->completeMsgStaticText), static_cast<forms::TControl*>(form->okButton),
        static_cast<forms::TControl*>(form->noButton)})
    EXPECT_TRUE(c->Font.Bold);
  EXPECT_EQ(form->okButton->Caption, u"OK");
  EXPECT_EQ(form->noButton->Caption, u"No");
  EXPECT_EQ(form->okButton->ModalResult, forms::mrNone);
  EXPECT_EQ(form->noButton->ModalResult, forms::mrNone);
  form->Free();
}

// The same form is shown twice: No first, then OK. The log is still empty after No, and exactly
// one line is present after OK, counted as one '\n'.
TEST_F(Dialogs, OkInTheRestartQuestionRecordsOneRestartAndNoRecordsNone) {
  auto* form = rtl::New<TinstallCompleteForm>(&*forms::Application);
  driver.AnswerModal([&](forms::TCustomForm&) { driver.Click(*form->noButton); });
  form->ShowModal();
  EXPECT_EQ(RestartLog(machine), "");
  driver.AnswerModal([&](forms::TCustomForm&) { driver.Click(*form->okButton); });
  form->ShowModal();
  form->Free();
  const std::string log = RestartLog(machine);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
