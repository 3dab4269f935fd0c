// The restart question shown when the main window closes after a run that needs a restart: OK
// restarts Windows, No just closes the question. With no screen the machine's person answers it
// as [Person] RestartQuestion says (No by default).
#pragma once

#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

class TinstallCompleteForm : public forms::TForm {
 public:
  explicit TinstallCompleteForm(forms::TComponent* owner);

  forms::TStaticText* completeMsgStaticText = nullptr;
  forms::TButton* okButton = nullptr;
  forms::TButton* noButton = nullptr;

  void FormCreate(TObject* Sender);
  void suitempokButtonClick(TObject* Sender);
  void suitempcancelButtonClick(TObject* Sender);
};
