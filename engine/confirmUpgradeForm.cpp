#include "engine/confirmUpgradeForm.h"

#include "platform/rtl/SysUtils.h"

TconfirmUpDownGradeForm* confirmUpDownGradeForm = nullptr;

namespace {

template <class T>
T* place(forms::TComponent* owner, const char16_t* name, int left, int top, int width, int height) {
  auto* control = new T(owner);
  control->Name = name;
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

TconfirmUpDownGradeForm::TconfirmUpDownGradeForm(forms::TComponent* owner, OsUninstallData* osUninstallData,
                                                 OneSetupParam* oneSetupParam, int mode)
    : forms::TForm(owner), m_mode(mode), m_osUninstallData(osUninstallData), m_oneSetupParam(oneSetupParam) {
  // Laid out as its form resource says.
  Name = u"confirmUpDownGradeForm";
  BorderStyle = forms::bsDialog;
  Caption = u"Dialog";
  ClientWidth = 485;
  ClientHeight = 213;
  Position = forms::poScreenCenter;
  Bevel1 = place<forms::TBevel>(this, u"Bevel1", 8, 8, 469, 161);
  Bevel1->Shape = forms::bsFrame;
  pcVerInfoLabel = place<forms::TLabel>(this, u"pcVerInfoLabel", 24, 28, 72, 13);
  installVerLabel = place<forms::TLabel>(this, u"installVerLabel", 24, 88, 72, 13);
  confirmMsgLabel = place<forms::TLabel>(this, u"confirmMsgLabel", 24, 144, 105, 14);
  confirmMsgLabel->Font.Name = u"Tahoma";
  confirmMsgLabel->Font.Size = 9;
  confirmMsgLabel->Font.Bold = true;
  OKBtn = place<forms::TButton>(this, u"OKBtn", 72, 180, 75, 25);
  OKBtn->Caption = u"OK";
  OKBtn->Default = true;
  OKBtn->ModalResult = forms::mrOk;
  OKBtn->TabOrder = 0;
  OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };
  CancelBtn = place<forms::TButton>(this, u"CancelBtn", 349, 180, 75, 25);
  CancelBtn->Caption = u"Cancel";
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = forms::mrCancel;
  CancelBtn->TabOrder = 1;
  CancelBtn->OnClick = [this](TObject* sender) { CancelBtnClick(sender); };

  m_bAnswer = false;
  pcVerInfoLabel->Caption = rtl::Format(u"Current Version Infomation : \n   %s\n    %s",
                                        {m_osUninstallData->displayName, m_osUninstallData->displayVersion});
  installVerLabel->Caption = rtl::Format(u"Install Version Infomation : \n   %s\n    %s",
                                         {m_oneSetupParam->InstallDisplayName, m_oneSetupParam->InstallVersion});
  if (m_mode == 2) {
    confirmMsgLabel->Caption = u"Do You want to down grade?";
    Caption = u"Confirm DownGrade";
  } else {
    confirmMsgLabel->Caption = u"Do You want to up grade?";
    Caption = u"Confirm UpGrade";
  }
}

void TconfirmUpDownGradeForm::OKBtnClick(TObject*) {
  m_bAnswer = true;
  Close();
}

void TconfirmUpDownGradeForm::CancelBtnClick(TObject*) { Close(); }
