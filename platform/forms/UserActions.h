// What a person does to the forms: click, type, check, select, toggle a check mark, press a key,
// use the close box, open a popup menu and pick an item. The scripted driver and the screen
// renderer both act through these, so a click on the screen reaches the program as the same calls
// a test script makes. Each runs as a handler of the message loop would (an exception from the
// program is shown by the application, not raised); an action the person cannot do (a hidden or
// disabled control, an entry that is not there) raises EScriptError and changes nothing.
#pragma once

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

namespace forms {

// An action the forms cannot take (a missing or disabled control ...).
class EScriptError : public rtl::Exception {
 public:
  using Exception::Exception;
};

namespace UserActions {

void Click(TControl& control);
// An edit, a memo or a combo box's text.
void Type(TControl& control, const String& text);
// A check box to the state given; a radio button to checked.
void Check(TControl& control, bool checked = true);
// An entry of a list box, combo box, tab control, page control or list view.
void Select(TControl& control, int index);
void ToggleCheck(TCheckListBox& list, int index);
// Drops a combo box's list down (its button, or F4); the entry picked on the screen is chosen.
void DropDown(TComboBox& combo);
// A key pressed in the form; true when the form used it (its key handler took it, or a default
// or cancel button was clicked).
bool PressKey(TCustomForm& form, WORD key, TShiftState shift = {});
void CloseBox(TCustomForm& form);
// Opens the control's popup menu (its OnPopup runs) and returns it.
TPopupMenu& OpenPopup(TControl& control);
// Picks an item of an open menu.
void PickMenuItem(TMenuItem& item);
// The item of the menu with that name or caption (separators never).
TMenuItem& FindMenuItem(TPopupMenu& menu, const String& item);

}  // namespace UserActions
}  // namespace forms
