#include "platform/forms/Person.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"
#include "platform/win/PersonSettings.h"

namespace forms {

namespace {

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

// "A, B or C".
std::string OneOf(const std::vector<String>& texts) {
  std::string list;
  for (size_t i = 0; i < texts.size(); ++i)
    list += (i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ") + rtl::ToUtf8(texts[i]);
  return list;
}

// The index of the text that `wanted` names (letter case ignored); -1 when none or empty.
int IndexOfText(const std::vector<String>& texts, const String& wanted) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (!wanted.empty() && rtl::SameText(wanted, texts[i])) return static_cast<int>(i);
  return -1;
}

// The button that machine.ini's [Person] `key` names among a question's `buttons` (their texts as
// the person reads them), and what the journal says of the key: "[Person] Key", or, when the key
// is there but names none of them, that the default answer is taken. A value that names none of
// `keyTakes` (the buttons of every question asked under the key) is said too, with `taken`, the
// answer that the person gives in its place.
struct Choice {
  int button;  // -1: the question's default answer
  String remark;
};
Choice Choose(const String& key, const std::vector<String>& buttons, const std::vector<String>& keyTakes,
              const std::string& taken) {
  const std::optional<std::string> value = win::PersonSetting(rtl::ToUtf8(key));
  if (!value) return {-1, u"[Person] " + key};
  const String wanted = ButtonText(rtl::FromUtf8(*value));
  const int button = IndexOfText(buttons, wanted);
  if (button >= 0) return {button, u"[Person] " + key};
  if (IndexOfText(keyTakes, wanted) < 0) {
    win::SayPersonSetting(
        rtl::ToUtf8(key), *value,
        "names no button; " +
            (keyTakes.empty() ? std::string("the question has none") : "it may name " + OneOf(keyTakes)) + "; " +
            taken + " is taken");
  }
  return {-1, u"default: [Person] " + key + u"=" + rtl::FromUtf8(*value) + u" names no button"};
}

void Journal(const String& caption, const String& text, const String& answer, const String& remark) {
  const String question = OneLine(text);
  const String line =
      OneLine(caption) + u":" + (question.empty() ? u"" : u" " + question) + u" -> " + answer + u" (" + remark + u")";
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
    std::vector<String> texts;
    for (const BoxButton& button : buttons) texts.push_back(button.text);
    // One setting for every box: a button of some other box is no fault of the setting.
    static const std::vector<String> anyBox{u"OK", u"Cancel", u"Yes", u"No", u"Abort", u"Retry", u"Ignore"};
    const Choice choice = Choose(kMessageBoxKey, texts, anyBox, "each box's default answer");
    const int answer = choice.button >= 0 ? buttons[choice.button].answer : DefaultMessageBoxAnswer(flags);
    String answerText;
    for (const BoxButton& button : buttons)
      if (button.answer == answer) answerText = button.text;
    Journal(caption, text, answerText, choice.remark);
    return answer;
  }

  bool InputQuery(const String& caption, const String& prompt, String&) override {
    Journal(caption, prompt, u"Cancel", u"[Person] InputBox");
    return false;
  }

  bool OpenFile(const String& title, const String&, const String&, String& fileName) override {
    Journal(title.empty() ? u"Open" : title, fileName, u"Cancel", u"[Person] OpenDialog");
    return false;
  }

  void ModalShown(TCustomForm& form) override {
    const String key = form.QuestionName.empty() ? form.Name : form.QuestionName;
    std::vector<TButton*> buttons;
    String text;
    Gather(form, buttons, text);
    std::vector<String> texts;
    for (TButton* button : buttons) texts.push_back(ButtonText(button->Caption));
    TButton* cancel = CancelButton(buttons);
    const Choice choice =
        Choose(key, texts, texts, cancel ? rtl::ToUtf8(ButtonText(cancel->Caption)) : std::string("its close box"));
    TButton* pressed = choice.button >= 0 ? buttons[choice.button] : cancel;
    Journal(form.Caption, text, pressed ? ButtonText(pressed->Caption) : String(u"close box"), choice.remark);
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
