#include "engine/completeMsgForm.h"

#include "tools/Ostools_2.h"

namespace {

template <class T>
T* place(forms::TComponent* owner, const char16_t* name, int left, int top, int width, int height) {
  auto* control = new T(owner);
  control->Name = name;
  control->SetBounds(left, top, width, height);
  control->Font.Bold = true;
  return control;
}

}  // namespace

TinstallCompleteForm::TinstallCompleteForm(forms::TComponent* owner) : forms::TForm(owner) {
  // Laid out as its form resource says.
  Name = u"installCompleteForm";
  BorderStyle = forms::bsDialog;
  Caption = u"Message";
  ClientWidth = 333;
  ClientHeight = 134;
  Position = forms::poScreenCenter;
  completeMsgStaticText = place<forms::TStaticText>(this, u"completeMsgStaticText", 0, 21, 329, 36);
  completeMsgStaticText->Alignment = forms::taCenter;
  completeMsgStaticText->AutoSize = false;
  completeMsgStaticText->TabOrder = 2;
  okButton = place<forms::TButton>(this, u"okButton", 44, 88, 75, 25);
  okButton->Caption = u"OK";
  okButton->TabOrder = 0;
  okButton->OnClick = [this](TObject* sender) { suitempokButtonClick(sender); };
  noButton = place<forms::TButton>(this, u"noButton", 208, 88, 75, 25);
  noButton->Caption = u"No";
  noButton->TabOrder = 1;
  noButton->OnClick = [this](TObject* sender) { suitempcancelButtonClick(sender); };
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

void TinstallCompleteForm::FormCreate(TObject*) {
  completeMsgStaticText->Caption = u"A reboot is requied to complete the install.\n Do you want to restart PC now?";
}

void TinstallCompleteForm::suitempokButtonClick(TObject*) {
  rebootSystem();
  Close();
}

void TinstallCompleteForm::suitempcancelButtonClick(TObject*) { Close(); }
