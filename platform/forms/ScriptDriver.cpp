#include "platform/forms/ScriptDriver.h"

#include "platform/forms/Menus.h"

namespace forms {

TScriptDriver::TScriptDriver() : m_application(*Application), m_previousAnswerer(m_application.Answerer) {
  m_application.Answerer = this;
  rtl::SetClock(&m_clock);
}

TScriptDriver::~TScriptDriver() {
  rtl::SetClock(nullptr);
  m_application.Answerer = m_previousAnswerer;
}

TComponent& TScriptDriver::FindComponent(TComponent& root, const String& name) {
  std::vector<TComponent*> pending{&root};
  for (size_t i = 0; i < pending.size(); ++i) {
    TComponent* c = pending[i];
    if (c != &root && rtl::CompareTextLocale(c->Name, name) == 0) return *c;
    for (int k = 0; k < c->ComponentCount(); ++k) pending.push_back(c->Components(k));
  }
  throw EScriptError(u"No component named " + name);
}

void TScriptDriver::Act(TControl& control, const std::function<void()>& action) {
  if (!control.CanUse()) throw EScriptError(u"Control " + control.Name + u" is hidden or disabled");
  RunHandler(&control, action);
  Pump();
}

void TScriptDriver::Click(TControl& control) {
  Act(control, [&] { control.UserClick(); });
}

void TScriptDriver::Type(TControl& control, const String& text) {
  if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    if (edit->ReadOnly) throw EScriptError(u"Edit " + control.Name + u" is read-only");
    Act(control, [&] { edit->SetText(text); });
  } else if (auto* memo = dynamic_cast<TMemo*>(&control)) {
    if (memo->ReadOnly) throw EScriptError(u"Memo " + control.Name + u" is read-only");
    Act(control, [&] { memo->SetText(text); });
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    if (combo->Style == csDropDownList) throw EScriptError(u"Combo box " + control.Name + u" takes no typing");
    Act(control, [&] { combo->UserType(text); });
  } else {
    throw EScriptError(u"Cannot type into " + control.Name);
  }
}

void TScriptDriver::Check(TControl& control, bool checked) {
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    if (box->Checked() != checked) Click(control);
  } else if (dynamic_cast<TRadioButton*>(&control) && checked) {
    Click(control);
  } else {
    throw EScriptError(u"Cannot check " + control.Name);
  }
}

void TScriptDriver::Select(TControl& control, int index) {
  auto inRange = [&](int count) {
    if (index < 0 || index >= count) throw EScriptError(u"No entry " + rtl::IntToStr(index) + u" in " + control.Name);
  };
  if (auto* list = dynamic_cast<TListBox*>(&control)) {
    inRange(list->Count());
    Act(control, [&] { list->UserSelect(index); });
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    inRange(combo->Items->Count());
    Act(control, [&] { combo->UserSelect(index); });
  } else if (auto* tabs = dynamic_cast<TTabControl*>(&control)) {
    inRange(tabs->Tabs->Count());
    Act(control, [&] { tabs->UserSelect(index); });
  } else if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    inRange(pages->PageCount());
    TTabSheet* page = pages->Pages(index);
    if (!page->TabVisible) throw EScriptError(u"The tab of page " + page->Name + u" is hidden");
    Act(control, [&] { pages->UserSelect(page); });
  } else if (auto* view = dynamic_cast<TListView*>(&control)) {
    inRange(view->Items->Count());
    Act(control, [&] { view->SetSelected(view->Items->Item(index)); });
  } else {
    throw EScriptError(u"Cannot select in " + control.Name);
  }
}

void TScriptDriver::ToggleCheck(TCheckListBox& list, int index) {
  if (index < 0 || index >= list.Count()) throw EScriptError(u"No entry " + rtl::IntToStr(index) + u" in " + list.Name);
  Act(list, [&] { list.UserToggle(index); });
}

void TScriptDriver::PressKey(TCustomForm& form, WORD key, TShiftState shift) {
  Act(form, [&] { form.KeyDown(key, shift); });
}

void TScriptDriver::CloseBox(TCustomForm& form) {
  win::SendMessage(form.Handle(), win::WM_CLOSE, 0, 0);
  Pump();
}

void TScriptDriver::PopupItem(TControl& control, const String& item) {
  TPopupMenu* menu = control.PopupMenu;
  if (!menu) throw EScriptError(u"Control " + control.Name + u" has no popup menu");
  if (!control.CanUse()) throw EScriptError(u"Control " + control.Name + u" is hidden or disabled");
  RunHandler(menu, [&] { menu->Popup(&control); });
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* entry = menu->Items(i);
    if (entry->IsLine() || (entry->Name != item && entry->Caption != item)) continue;
    if (!entry->Enabled || !entry->Visible) throw EScriptError(u"Menu item " + item + u" is disabled or hidden");
    RunHandler(entry, [&] { entry->Click(); });
    Pump();
    return;
  }
  throw EScriptError(u"No menu item " + item);
}

void TScriptDriver::AnswerMessageBox(int answer) {
  m_messageBoxes.push_back(answer);
}
void TScriptDriver::AnswerInputBox(std::optional<String> text) {
  m_inputs.push_back(std::move(text));
}
void TScriptDriver::AnswerOpenDialog(std::optional<String> fileName) {
  m_files.push_back(std::move(fileName));
}
void TScriptDriver::AnswerModal(std::function<void(TCustomForm&)> action) {
  m_modals.push_back(std::move(action));
}

size_t TScriptDriver::PendingAnswers() const {
  return m_messageBoxes.size() + m_inputs.size() + m_files.size() + m_modals.size();
}

void TScriptDriver::Pump() {
  m_application.ProcessMessages();
}

void TScriptDriver::AdvanceClock(uint64_t ms) {
  m_clock.Advance(ms);
  Pump();
}

int TScriptDriver::MessageBox(const String& text, const String& caption, UINT flags) {
  if (m_messageBoxes.empty()) {
    Unanswered.push_back(u"message box: " + text);
    return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
  }
  int answer = m_messageBoxes.front();
  m_messageBoxes.pop_front();
  return answer;
}

bool TScriptDriver::TakeText(std::deque<std::optional<String>>& answers, const String& dialog, String& value) {
  if (answers.empty()) {
    Unanswered.push_back(dialog);
    return false;
  }
  auto answer = std::move(answers.front());
  answers.pop_front();
  if (!answer) return false;
  value = *answer;
  return true;
}

bool TScriptDriver::InputQuery(const String&, const String& prompt, String& value) {
  return TakeText(m_inputs, u"input box: " + prompt, value);
}

bool TScriptDriver::OpenFile(const String& title, const String&, const String&, String& fileName) {
  return TakeText(m_files, u"file-open dialog: " + title, fileName);
}

void TScriptDriver::ModalShown(TCustomForm& form) {
  if (m_modals.empty()) {
    Unanswered.push_back(u"modal form: " + form.Name);
    form.ModalResult = mrCancel;
    return;
  }
  auto action = std::move(m_modals.front());
  m_modals.pop_front();
  action(form);
}

}  // namespace forms
