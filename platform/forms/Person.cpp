#include "platform/forms/Person.h"

#include <cstdlib>
#include <vector>

#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"

namespace forms {

namespace {

constexpr const char* kSection = "Person";
constexpr const char16_t* kMessageBoxKey = u"MessageBox";

// A text as one line of the journal: line breaks and runs of blanks become one blank.
String OneLine(const String& text) {
  String line;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    if (c == u' ' && (line.empty() || line.back() == u' ')) continue;
    line += c;
  }
  while (!line.empty() && line.back() == u' ') line.pop_back();
  return line;
}

// A button's caption as the person reads it: without the "&" of its access key.
String ButtonText(const String& caption) {
  String text;
  for (char16_t c : caption)
    if (c != u'&') text += c;
  return rtl::Trim(text);
}

// The answer machine.ini's [Person] sets for a question; empty when none.
String Setting(const String& key) {
  return rtl::Trim(rtl::FromUtf8(win::Machine::Current()->Setting(kSection, rtl::ToUtf8(key), "")));
}

void Journal(const String& caption, const String& text, const String& answer, const String& key) {
  const String question = OneLine(text);
  const String line = OneLine(caption) + u":" + (question.empty() ? u"" : u" " + question) + u" -> " + answer +
                      u" ([Person] " + key + u")";
  win::AppendJournal(*win::Machine::Current(), "dialogs", rtl::ToUtf8(line));
}

struct BoxButton {
  const char16_t* text;
  int answer;
};

std::vector<BoxButton> BoxButtons(UINT flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{u"Abort", IDABORT}, {u"Retry", IDRETRY}, {u"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{u"Yes", IDYES}, {u"No", IDNO}, {u"Cancel", IDCANCEL}};
    case MB_YESNO: return {{u"Yes", IDYES}, {u"No", IDNO}};
    case MB_RETRYCANCEL: return {{u"Retry", IDRETRY}, {u"Cancel", IDCANCEL}};
    default: return {{u"OK", IDOK}};
  }
}

// The buttons of a form that the person can press, and its labels' texts, in the order they
// stand on it.
void Gather(TWinControl& parent, std::vector<TButton*>& buttons, String& text) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (!control->Visible) continue;
    if (auto* button = dynamic_cast<TButton*>(control)) {
      if (button->CanUse()) buttons.push_back(button);
    } else if (dynamic_cast<TLabel*>(control) || dynamic_cast<TStaticText*>(control)) {
      if (!control->Caption.empty()) text += (text.empty() ? u"" : u" ") + control->Caption;
    }
    if (auto* holder = dynamic_cast<TWinControl*>(control)) Gather(*holder, buttons, text);
  }
}

// The button that gives a form's cancel or No answer: its cancel button, else one whose modal
// result is Cancel or No, else one captioned "Cancel" or "No".
TButton* CancelButton(const std::vector<TButton*>& buttons) {
  for (TButton* button : buttons)
    if (button->Cancel) return button;
  for (TButton* button : buttons)
    if (button->ModalResult == mrCancel || button->ModalResult == mrNo) return button;
  for (TButton* button : buttons) {
    const String text = ButtonText(button->Caption);
    if (rtl::SameText(text, u"Cancel") || rtl::SameText(text, u"No")) return button;
  }
  return nullptr;
}

class TMachinePerson final : public TDialogAnswerer {
 public:
  int MessageBox(const String& text, const String& caption, UINT flags) override {
    const std::vector<BoxButton> buttons = BoxButtons(flags);
    const String wanted = Setting(kMessageBoxKey);
    int answer = DefaultMessageBoxAnswer(flags);
    for (const BoxButton& button : buttons)
      if (!wanted.empty() && rtl::SameText(wanted, button.text)) answer = button.answer;
    String answerText;
    for (const BoxButton& button : buttons)
      if (button.answer == answer) answerText = button.text;
    Journal(caption, text, answerText, kMessageBoxKey);
    return answer;
  }

  bool InputQuery(const String& caption, const String& prompt, String&) override {
    Journal(caption, prompt, u"Cancel", u"InputBox");
    return false;
  }

  bool OpenFile(const String& title, const String&, const String&, String& fileName) override {
    Journal(title.empty() ? u"Open" : title, fileName, u"Cancel", u"OpenDialog");
    return false;
  }

  void ModalShown(TCustomForm& form) override {
    const String key = form.QuestionName.empty() ? form.Name : form.QuestionName;
    std::vector<TButton*> buttons;
    String text;
    Gather(form, buttons, text);
    const String wanted = Setting(key);
    TButton* pressed = nullptr;
    for (TButton* button : buttons)
      if (!pressed && !wanted.empty() && rtl::SameText(wanted, ButtonText(button->Caption))) pressed = button;
    if (!pressed) pressed = CancelButton(buttons);
    Journal(form.Caption, text, pressed ? ButtonText(pressed->Caption) : String(u"close box"), key);
    // As a hand does it; a form with no button to say no is closed by its close box.
    if (pressed)
      UserActions::Click(*pressed);
    else
      UserActions::CloseBox(form);
  }
};

}  // namespace

TDialogAnswerer* MachinePerson() {
  const char* machine = std::getenv("WINSIM_MACHINE");
  if (!machine || !*machine) return nullptr;
  static TMachinePerson person;
  return &person;
}

}  // namespace forms
