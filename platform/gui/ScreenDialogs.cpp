#include "platform/gui/ScreenDialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/Fonts.h"
#include "platform/gui/Widgets.h"
#include "platform/gui/WindowStacking.h"
#include "platform/rtl/Strings.h"

namespace gui {

namespace {

using forms::String;

constexpr int kButtonW = 75, kButtonH = 23, kGap = 6, kMargin = 12;

// The dialogs' font: the forms' default.
TFontChoice DialogFont() {
  return MapFont(forms::TFont{});
}

// A modal window whose answer is set by its buttons; Escape and the close box give `escape`
// (nothing when it is 0).
class DialogWindow : public Fl_Double_Window {
 public:
  DialogWindow(int w, int h, const String& title, int escape) : Fl_Double_Window(w, h), m_escape(escape) {
    copy_label(LabelText(title).c_str());
    callback([](Fl_Widget* w, void*) {
      auto* self = static_cast<DialogWindow*>(w);
      if (self->m_escape) self->Answer = self->m_escape;
    });
  }
  Fl_Button* AddButton(int x, int y, const char* text, int answer, bool isDefault) {
    auto* button = new Fl_Button(x, y, kButtonW, kButtonH);
    if (!m_firstButton) m_firstButton = button;
    // Enter presses the default button.
    if (isDefault) button->shortcut(FL_Enter);
    button->copy_label(text);
    TFontChoice font = DialogFont();
    button->labelfont(font.Face);
    button->labelsize(font.Size);
    m_answers.push_back(std::make_unique<std::pair<DialogWindow*, int>>(this, answer));
    button->callback(
        [](Fl_Widget*, void* data) {
          auto* entry = static_cast<std::pair<DialogWindow*, int>*>(data);
          entry->first->Answer = entry->second;
        },
        m_answers.back().get());
    return button;
  }
  // Enter clicks the focused button; without one, the default button takes it as its shortcut.
  // Alt+F4, where no window manager takes it, is the close box.
  int handle(int event) override {
    if (event == FL_KEYBOARD && IsCloseKey()) {
      do_callback();
      return 1;
    }
    if (IsMinimisedEvent(*this, event)) m_minimised = true;
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
      auto* focused = dynamic_cast<Fl_Button*>(Fl::focus());
      if (focused && focused->window() == this && focused->active_r()) {
        focused->do_callback();
        return 1;
      }
    }
    return Fl_Double_Window::handle(event);
  }
  // Shows the window over the others, with the focus on `focus` (else on the first button), and
  // runs the application's loop until an answer comes, or until the application ends meanwhile
  // (a question asked once it has ended, while its forms go, waits for its answer).
  int Run(forms::TApplication& application, Fl_Widget* focus = nullptr) {
    end();
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
    Fl_Window* before = FocusedWindow();
    set_modal();
    show();
    MarkAsDialog(*this, true);
    ActivateWithoutManager(*this);
    if (!focus) focus = m_firstButton;
    if (focus) focus->take_focus();
    const bool endedBefore = application.Terminated();
    while (Answer == 0 && (endedBefore || !application.Terminated())) {
      application.HandleMessage();
      if (std::exchange(m_minimised, false)) show();
    }
    HandBackFocus(*this, before);
    hide();
    return Answer;
  }
  int Answer = 0;

 private:
  int m_escape;
  bool m_minimised = false;
  Fl_Button* m_firstButton = nullptr;
  std::vector<std::unique_ptr<std::pair<DialogWindow*, int>>> m_answers;
};

struct ButtonSpec {
  const char* text;
  int answer;
};

std::vector<ButtonSpec> ButtonsFor(forms::UINT flags) {
  switch (flags & 0xF) {
    case forms::MB_OKCANCEL: return {{"OK", forms::IDOK}, {"Cancel", forms::IDCANCEL}};
    case forms::MB_ABORTRETRYIGNORE:
      return {{"&Abort", forms::IDABORT}, {"&Retry", forms::IDRETRY}, {"&Ignore", forms::IDIGNORE}};
    case forms::MB_YESNOCANCEL: return {{"&Yes", forms::IDYES}, {"&No", forms::IDNO}, {"Cancel", forms::IDCANCEL}};
    case forms::MB_YESNO: return {{"&Yes", forms::IDYES}, {"&No", forms::IDNO}};
    case forms::MB_RETRYCANCEL: return {{"&Retry", forms::IDRETRY}, {"Cancel", forms::IDCANCEL}};
    default: return {{"OK", forms::IDOK}};
  }
}

// A message's text as a message box wraps it, and its size: lines up to a moderate width, wider
// when that would make the box taller than the screen (which has `chrome` pixels of the box
// besides the text), never wider than the screen.
struct WrappedText {
  std::string text;
  int w = 0, h = 0;
};
WrappedText WrapMessage(const std::string& message, const TFontChoice& font, int chrome) {
  fl_font(font.Face, font.Size);
  const int screenW = std::max(Fl::w() - 2 * kMargin - 16, 160), screenH = std::max(Fl::h() - chrome - 48, 40);
  WrappedText wrapped;
  for (int limit = std::min(360, screenW);; limit = std::min(limit + limit / 2, screenW)) {
    wrapped.text = BreakLongWords(message, limit);
    wrapped.w = limit;
    wrapped.h = 0;
    fl_measure(wrapped.text.c_str(), wrapped.w, wrapped.h);
    if (wrapped.h <= screenH || limit == screenW) break;
  }
  wrapped.w = std::min(wrapped.w, screenW);
  wrapped.h = std::min(wrapped.h, screenH);
  return wrapped;
}

}  // namespace

std::string BreakLongWords(const std::string& text, int width) {
  // A label shows "@@" as one '@' (LabelText doubles it): kept together, measured as shown.
  auto shownWidth = [](const std::string& part) {
    std::string shown;
    for (size_t i = 0; i < part.size(); ++i) {
      shown += part[i];
      if (part[i] == '@' && i + 1 < part.size() && part[i + 1] == '@') ++i;
    }
    return fl_width(shown.c_str());
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", at), text.size());
    if (end == at) {
      out += text[at++];
      continue;
    }
    const std::string word = text.substr(at, end - at);
    at = end;
    if (shownWidth(word) <= width) {
      out += word;
      continue;
    }
    std::string piece;
    for (size_t k = 0; k < word.size();) {
      size_t length = std::max(fl_utf8len1(word[k]), 1);
      if (word[k] == '@' && k + 1 < word.size() && word[k + 1] == '@') length = 2;
      const std::string unit = word.substr(k, length);
      k += length;
      if (!piece.empty() && shownWidth(piece + unit) > width) {
        out += piece + '\n';
        piece.clear();
      }
      piece += unit;
    }
    out += piece;
  }
  return out;
}

int ShowMessageBox(forms::TApplication& application, const String& text, const String& caption, forms::UINT flags) {
  std::vector<ButtonSpec> buttons = ButtonsFor(flags);
  int escape = 0;
  for (const ButtonSpec& b : buttons)
    if (b.answer == forms::IDCANCEL) escape = forms::IDCANCEL;
  if (buttons.size() == 1) escape = forms::IDOK;

  TFontChoice font = DialogFont();
  const WrappedText message = WrapMessage(LabelText(text), font, kMargin + 2 * kMargin + kButtonH + kMargin);
  const int textW = message.w, textH = message.h;
  int buttonsW = static_cast<int>(buttons.size()) * kButtonW + (static_cast<int>(buttons.size()) - 1) * kGap;
  int w = std::max({textW + 2 * kMargin, buttonsW + 2 * kMargin, 160});
  int h = kMargin + textH + 2 * kMargin + kButtonH + kMargin;

  DialogWindow window(w, h, caption, escape);
  // A box draws a left-aligned label kLabelInset pixels in from each side: the box reaches that far
  // past the text, so that the label wraps at the width it was measured at and every line shows.
  constexpr int kLabelInset = 3;
  auto* box = new Fl_Box(kMargin - kLabelInset, kMargin, w - 2 * kMargin + 2 * kLabelInset, textH);
  box->copy_label(message.text.c_str());
  box->labelfont(font.Face);
  box->labelsize(font.Size);
  box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  int x = (w - buttonsW) / 2, y = h - kMargin - kButtonH;
  for (size_t i = 0; i < buttons.size(); ++i)
    window.AddButton(x + static_cast<int>(i) * (kButtonW + kGap), y, buttons[i].text, buttons[i].answer, i == 0);
  int answer = window.Run(application);
  return answer ? answer : (escape ? escape : buttons.front().answer);
}

bool ShowInputQuery(forms::TApplication& application, const String& caption, const String& prompt, String& value) {
  TFontChoice font = DialogFont();
  int w = 300, h = kMargin + font.Size + 4 + 22 + 2 * kMargin + kButtonH + kMargin;
  DialogWindow window(w, h, caption, forms::IDCANCEL);
  auto* label = new Fl_Box(kMargin, kMargin, w - 2 * kMargin, font.Size + 4);
  label->copy_label(LabelText(prompt).c_str());
  label->labelfont(font.Face);
  label->labelsize(font.Size);
  label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  auto* input = new Fl_Input(kMargin, kMargin + font.Size + 4, w - 2 * kMargin, 22);
  input->textfont(font.Face);
  input->textsize(font.Size);
  input->value(rtl::ToUtf8(value).c_str());
  int y = h - kMargin - kButtonH, x = (w - 2 * kButtonW - kGap) / 2;
  window.AddButton(x, y, "OK", forms::IDOK, true);
  window.AddButton(x + kButtonW + kGap, y, "Cancel", forms::IDCANCEL, false);
  if (window.Run(application, input) != forms::IDOK) return false;
  value = rtl::FromUtf8(input->value());
  return true;
}

}  // namespace gui
