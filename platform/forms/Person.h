// The machine's person: who answers a program's questions when no screen is there and no test
// script answers them, so that no run waits for an answer that cannot come. machine.ini's
// [Person] section says per question which button the person presses (by its caption, letter
// case and "&" ignored): a modal form under its QuestionName (its Name when that is empty), every
// message box under "MessageBox". A question with no setting, or one naming no button of it, gets
// its cancel or No answer (a message box with OK alone: OK); an input box and a file-open dialog
// are always cancelled, since the person types nothing. Each question and the answer taken go to
// journal/dialogs.log as "Caption: text -> Answer ([Person] Key)"; an answer taken because the
// key names no button of the question as "-> Answer (default: [Person] Key=Value names no
// button)", and such a value is said on stderr (platform/win/PersonSettings.h), for MessageBox
// only when it names no button of any message box.
#pragma once

#include "platform/forms/Forms.h"

namespace forms {

// The person of the machine this process works on (WINSIM_MACHINE); null off a machine.
TDialogAnswerer* MachinePerson();

}  // namespace forms
