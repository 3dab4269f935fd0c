#include "platform/forms/Dialogs.h"

#include "platform/forms/Person.h"

namespace forms {

namespace {

// Who answers a dialog about to be shown: the screen (opened now when it is wanted first), a test
// script, or the machine's person; null off a machine with neither.
TDialogAnswerer* AnswererForDialog() {
  Application->ScreenWanted();
  return Application->Answerer ? Application->Answerer : MachinePerson();
}

}  // namespace

bool TOpenDialog::Execute() {
  TDialogAnswerer* answerer = AnswererForDialog();
  String chosen = FileName;
  if (!answerer || !answerer->OpenFile(Title, Filter, InitialDir, chosen)) return false;
  FileName = chosen;
  return true;
}

bool InputQuery(const String& caption, const String& prompt, String& value) {
  TDialogAnswerer* answerer = AnswererForDialog();
  String answer = value;
  if (!answerer || !answerer->InputQuery(caption, prompt, answer)) return false;
  value = answer;
  return true;
}

String InputBox(const String& caption, const String& prompt, const String& defaultValue) {
  String value = defaultValue;
  InputQuery(caption, prompt, value);
  return value;
}

void ShowMessage(const String& text) {
  Application->MessageBox(text, Application->DisplayTitle(), MB_OK);
}

int MessageBox(const String& text, const String& caption, UINT flags) {
  return Application->MessageBox(text, caption, flags);
}

}  // namespace forms
