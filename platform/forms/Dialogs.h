// The dialogs: file-open dialog, input box and message boxes. Each goes through the application
// object's answerer (the screen or a test script), else the machine's person (Person.h), else
// takes its headless default.
#pragma once

#include "platform/forms/Forms.h"

namespace forms {

class TOpenDialog : public TComponent {
  RTL_PUBLISHED
 public:
  using TComponent::TComponent;
  String FileName;
  String Filter;  // "Text files|*.txt|All files|*.*"
  int FilterIndex = 1;
  String InitialDir;
  String Title;
  String DefaultExt;
  // Asks for a file; true with FileName set when one was chosen, false when cancelled.
  bool Execute();
};

// Asks for a text; false when cancelled (value is then unchanged).
bool InputQuery(const String& caption, const String& prompt, String& value);
// Asks for a text; the default when cancelled.
String InputBox(const String& caption, const String& prompt, const String& defaultValue);
// A message box with an OK button, titled with the application's title.
void ShowMessage(const String& text);
// A message box (MB_* flags); returns the button chosen (ID*).
int MessageBox(const String& text, const String& caption, UINT flags);

}  // namespace forms
