// The confirmation asked before a step installs over an installed version: shows both versions
// and asks whether to up-grade or down-grade. Only OK answers yes. With no screen the machine's
// person answers it as [Person] UpGradeQuestion or DownGradeQuestion says (Cancel by default).
#pragma once

#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TconfirmUpDownGradeForm : public forms::TForm {
 public:
  // mode 2 asks for a down-grade; any other mode for an up-grade.
  TconfirmUpDownGradeForm(forms::TComponent* owner, OsUninstallData* osUninstallData, OneSetupParam* oneSetupParam,
                          int mode);

  forms::TBevel* Bevel1 = nullptr;
  forms::TLabel* pcVerInfoLabel = nullptr;
  forms::TLabel* installVerLabel = nullptr;
  forms::TLabel* confirmMsgLabel = nullptr;
  forms::TButton* OKBtn = nullptr;
  forms::TButton* CancelBtn = nullptr;

  void OKBtnClick(TObject* Sender);
  void CancelBtnClick(TObject* Sender);

  bool m_bAnswer = false;  // true only after OK
  int32_t m_mode;
  OsUninstallData* m_osUninstallData;
  OneSetupParam* m_oneSetupParam;
};

// The confirmation while its caller shows it; null otherwise.
extern TconfirmUpDownGradeForm* confirmUpDownGradeForm;
