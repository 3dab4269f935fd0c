/*
 * Holds the [Person] section as one raw string constant and hands it out through
 * PersonSectionText. The function returns a pointer to static text, so callers never free it and
 * it stays valid for the whole run. Every key line in the text starts with ';', so appending it to
 * machine.ini changes no setting until a user removes one.
 */
#include "sim/winsim/PersonSection.h"

namespace winsim {

namespace {

// Comment lines only: a machine made by init behaves as one without the section until a user
// takes a ';' away.
constexpr const char* kPersonSection = R"([Person]
; The person before the machine's screen. With no X display (DISPLAY unset or not openable) nobody
; can answer a program's questions, so this person does: a question's key names the button pressed
; (its caption). A question with no key gets its Cancel or No button, a message box with only OK
; gets OK; journal/dialogs.log holds each question with the answer taken and its key.
;
; Vornel's up-grade question ("Confirm UpGrade": install over an older version?): OK or Cancel.
;UpGradeQuestion=OK
; Vornel's down-grade question ("Confirm DownGrade"): OK or Cancel.
;DownGradeQuestion=OK
; Vornel's restart question at the end of a run that needs a restart: OK restarts (recorded in
; journal/restart.log) or No.
;RestartQuestion=OK
; Every message box: one of its buttons (OK, Cancel, Yes, No, Abort, Retry, Ignore).
;MessageBox=Yes
; 1: Vornel's main window, shown with no screen, is closed as soon as it appears (else it waits).
;CloseMainWindow=1
; 1: the sample setup program, msiexec and wusa are cancelled when they show their pages.
;Cancel=1
)";

}  // namespace

// Returns the same pointer on every call. The text ends with a newline after its last key line, so
// anything appended after it starts on a line of its own.
const char* PersonSectionText() {
  return kPersonSection;
}

}  // namespace winsim
