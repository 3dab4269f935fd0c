/*
 * While it lives, the driver is the application's dialog answerer and supplies the current clock.
 * Each user action goes through UserActions and then serves the message queue, so anything the
 * action posted runs before the script goes on. Scripted answers wait in four first-in-first-out
 * queues, one per kind of dialog, and each dialog takes the front of its own queue. A dialog whose
 * queue is empty is recorded in Unanswered and gets Cancel. The destructor restores the answerer
 * it found and clears the clock, so two drivers must be destroyed in the reverse order of their
 * creation.
 */
#include "platform/forms/ScriptDriver.h"

namespace forms {

// m_previousAnswerer is declared after m_application, so its initializer reads a reference that is
// already bound; reordering those fields would read an unbound reference.
TScriptDriver::TScriptDriver() : m_application(*Application), m_previousAnswerer(m_application.Answerer) {
  m_application.Answerer = this;
  rtl::SetClock(&m_clock);
}

TScriptDriver::~TScriptDriver() {
  // The clock goes back to none, not to whatever clock was current before this driver.
  rtl::SetClock(nullptr);
  m_application.Answerer = m_previousAnswerer;
}

TComponent& TScriptDriver::FindComponent(TComponent& root, const String& name) {
  // This is a breadth-first walk over everything root owns, and root itself is never a match. The
  // first match in that order wins, so a shallower component hides a deeper one with the same
  // name.
  std::vector<TComponent*> pending{&root};
  for (size_t i = 0; i < pending.size(); ++i) {
    TComponent* c = pending[i];
    if (c != &root && rtl::CompareTextLocale(c->Name, name) == 0) return *c;
    // The loop indexes pending rather than iterating it, because push_back may reallocate while
    // the walk is running.
    for (int k = 0; k < c->ComponentCount(); ++k) pending.push_back(c->Components(k));
  }
  throw EScriptError(u"No component named " + name);
}

void TScriptDriver::Click(TControl& control) {
  UserActions::Click(control);
  Pump();
}

void TScriptDriver::Type(TControl& control, const String& text) {
  UserActions::Type(control, text);
  Pump();
}

void TScriptDriver::Check(TControl& control, bool checked) {
  UserActions::Check(control, checked);
  Pump();
}

void TScriptDriver::Select(TControl& control, int index) {
  UserActions::Select(control, index);
  Pump();
}

void TScriptDriver::ToggleCheck(TCheckListBox& list, int index) {
  UserActions::ToggleCheck(list, index);
  Pump();
}

void TScriptDriver::PressKey(TCustomForm& form, WORD key, TShiftState shift) {
  UserActions::PressKey(form, key, shift);
  Pump();
}

void TScriptDriver::CloseBox(TCustomForm& form) {
  UserActions::CloseBox(form);
  Pump();
}

void TScriptDriver::PopupItem(TControl& control, const String& item) {
  TPopupMenu& menu = UserActions::OpenPopup(control);
  UserActions::PickMenuItem(UserActions::FindMenuItem(menu, item));
  Pump();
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

// The count covers all four queues together, so a test can check that every scripted answer was
// used.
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
    // The low four bits are the button set: MB_OK (0) gives IDOK, and any other set gives
    // IDCANCEL, e.g. MB_YESNO|MB_ICONQUESTION is 0x24, 0x24 & 0xF is 4, so IDCANCEL.
    return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
  }
  int answer = m_messageBoxes.front();
  m_messageBoxes.pop_front();
  return answer;
}

// An empty queue is recorded in Unanswered, while a scripted nullopt is used up silently; both
// return false and leave value untouched.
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

// The filter and the initial directory play no part in the answer.
bool TScriptDriver::OpenFile(const String& title, const String&, const String&, String& fileName) {
  return TakeText(m_files, u"file-open dialog: " + title, fileName);
}

void TScriptDriver::ModalShown(TCustomForm& form) {
  if (m_modals.empty()) {
    Unanswered.push_back(u"modal form: " + form.Name);
    form.ModalResult = mrCancel;
    return;
  }
  // The action is popped before it runs, so a modal form opened inside the action takes the next
  // queued action rather than this one again.
  auto action = std::move(m_modals.front());
  m_modals.pop_front();
  action(form);
}

}  // namespace forms
