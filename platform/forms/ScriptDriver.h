// Drives forms without a screen, for tests and for running windows headless: finds controls by
// name, acts as the user would (click, type, check, select, keys, popup menus, the close box),
// answers the dialogs in the order scripted, moves the test clock and serves the message queue.
#pragma once

#include <deque>
#include <optional>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"
#include "platform/rtl/Clock.h"

namespace forms {

class TScriptDriver : public TDialogAnswerer {
 public:
  // Answers the current application's dialogs and makes a manual clock current while it lives
  // (make it before the timers it is to drive).
  TScriptDriver();
  ~TScriptDriver() override;
  TScriptDriver(const TScriptDriver&) = delete;
  TScriptDriver& operator=(const TScriptDriver&) = delete;

  // The component of that name (case ignored) among those that root owns, at any depth.
  TComponent& FindComponent(TComponent& root, const String& name);
  template <class T>
  T& Find(TComponent& root, const String& name) {
    auto* found = dynamic_cast<T*>(&FindComponent(root, name));
    if (!found) throw EScriptError(u"Component " + name + u" is not of the kind asked for");
    return *found;
  }

  // The user's actions (see UserActions), each followed by serving the queue. A control that
  // the user cannot reach (hidden or disabled) raises EScriptError.
  void Click(TControl& control);
  // An edit, a memo or a combo box's text.
  void Type(TControl& control, const String& text);
  // A check box to the state given; a radio button to checked.
  void Check(TControl& control, bool checked = true);
  // An entry of a list box, combo box, tab control, page control or list view.
  void Select(TControl& control, int index);
  void ToggleCheck(TCheckListBox& list, int index);
  void PressKey(TCustomForm& form, WORD key, TShiftState shift = {});
  void CloseBox(TCustomForm& form);
  // Opens the control's popup menu and picks the item with that name or caption.
  void PopupItem(TControl& control, const String& item);

  // Answers for the dialogs to come, used in order of arrival per kind.
  void AnswerMessageBox(int answer);
  void AnswerInputBox(std::optional<String> text);        // nullopt: Cancel
  void AnswerOpenDialog(std::optional<String> fileName);  // nullopt: Cancel
  // Runs once the next modal loop has started (e.g. press Enter, click a button, or let a
  // thread end the loop); it must end the loop some time.
  void AnswerModal(std::function<void(TCustomForm&)> action);
  // Answers scripted but not used yet.
  size_t PendingAnswers() const;
  // Dialogs that came with no answer scripted: they got Cancel (a message box its default).
  std::vector<String> Unanswered;

  void Pump();
  void AdvanceClock(uint64_t ms);
  rtl::ManualClock& Clock() { return m_clock; }

  // TDialogAnswerer
  int MessageBox(const String& text, const String& caption, UINT flags) override;
  bool InputQuery(const String& caption, const String& prompt, String& value) override;
  bool OpenFile(const String& title, const String& filter, const String& initialDir, String& fileName) override;
  void ModalShown(TCustomForm& form) override;

 private:
  // The next text answer of a kind: false for Cancel or when none was scripted.
  bool TakeText(std::deque<std::optional<String>>& answers, const String& dialog, String& value);

  rtl::ManualClock m_clock;
  TApplication& m_application;
  TDialogAnswerer* m_previousAnswerer;
  std::deque<int> m_messageBoxes;
  std::deque<std::optional<String>> m_inputs;
  std::deque<std::optional<String>> m_files;
  std::deque<std::function<void(TCustomForm&)>> m_modals;
};

}  // namespace forms
