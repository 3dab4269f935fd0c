/*
 * Builds the restart question form: the constructor binds the loaded form resource's controls and
 * handlers by name, FormCreate sets the message text, and the OK handler restarts the system
 * before closing, while the other handler only closes.
 */
#include "engine/completeMsgForm.h"

#include "platform/forms/FormResource.h"
#include "tools/Ostools_2.h"

TinstallCompleteForm::TinstallCompleteForm(forms::TComponent* owner) : forms::TForm(owner) {
  forms::TFormBinder(*this)
      .Field("completeMsgStaticText", completeMsgStaticText)
      .Field("okButton", okButton)
      .Field("noButton", noButton)
      .Method("FormCreate", &TinstallCompleteForm::FormCreate)
      .Method("suitempokButtonClick", &TinstallCompleteForm::suitempokButtonClick)
      .Method("suitempcancelButtonClick", &TinstallCompleteForm::suitempcancelButtonClick)
      .Load("TinstallCompleteForm");
  // Set after the resource is loaded; names the question this form asks.
  QuestionName = u"RestartQuestion";
}

void TinstallCompleteForm::FormCreate(TObject*) {
  completeMsgStaticText->Caption = u"A reboot is requied to complete the install.\n Do you want to restart PC now?";
}

void TinstallCompleteForm::suitempokButtonClick(TObject*) {
  rebootSystem();
  Close();
}

void TinstallCompleteForm::suitempcancelButtonClick(TObject*) {
  Close();
}
