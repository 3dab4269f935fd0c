/*
 * Asks whether to replace the installed version with the one being installed. The constructor
 * binds the form resource, shows both versions' names and version strings, and words the question
 * and title for a downgrade or an upgrade. m_bAnswer starts false, and only the OK handler sets it
 * true; both handlers close the form.
 */
#include "engine/confirmUpgradeForm.h"

#include "platform/forms/FormResource.h"
#include "platform/rtl/SysUtils.h"

// A global instance pointer, null until some code assigns it; nothing in this file sets it.
TconfirmUpDownGradeForm* confirmUpDownGradeForm = nullptr;

TconfirmUpDownGradeForm::TconfirmUpDownGradeForm(forms::TComponent* owner, OsUninstallData* osUninstallData,
                                                 OneSetupParam* oneSetupParam, int mode)
    : forms::TForm(owner), m_mode(mode), m_osUninstallData(osUninstallData), m_oneSetupParam(oneSetupParam) {
  forms::TFormBinder(*this)
      .Field("Bevel1", Bevel1)
      .Field("pcVerInfoLabel", pcVerInfoLabel)
      .Field("installVerLabel", installVerLabel)
      .Field("confirmMsgLabel", confirmMsgLabel)
      .Field("OKBtn", OKBtn)
      .Field("CancelBtn", CancelBtn)
      .Method("OKBtnClick", &TconfirmUpDownGradeForm::OKBtnClick)
      .Method("CancelBtnClick", &TconfirmUpDownGradeForm::CancelBtnClick)
      .Load("TconfirmUpDownGradeForm");
  m_bAnswer = false;
  // Both data pointers are dereferenced here, so neither may be null when the form is constructed.
  pcVerInfoLabel->Caption = rtl::Format(u"Current Version Infomation : \n   %s\n    %s",
                                        {m_osUninstallData->displayName, m_osUninstallData->displayVersion});
  installVerLabel->Caption = rtl::Format(u"Install Version Infomation : \n   %s\n    %s",
                                         {m_oneSetupParam->InstallDisplayName, m_oneSetupParam->InstallVersion});
  // Any mode other than 2, including unexpected values, is treated as an upgrade.
  if (m_mode == 2) {
    confirmMsgLabel->Caption = u"Do You want to down grade?";
    Caption = u"Confirm DownGrade";
    QuestionName = u"DownGradeQuestion";
  } else {
    confirmMsgLabel->Caption = u"Do You want to up grade?";
    Caption = u"Confirm UpGrade";
    QuestionName = u"UpGradeQuestion";
  }
}

void TconfirmUpDownGradeForm::OKBtnClick(TObject*) {
  m_bAnswer = true;
  Close();
}

void TconfirmUpDownGradeForm::CancelBtnClick(TObject*) {
  Close();
}
