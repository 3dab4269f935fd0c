// The lists that pop up over the forms' windows: a control's popup menu, and a combo box's list
// dropped down. Each is shown at a place on the screen and held (the pointer and the keys go to
// it) until the person picks from it or leaves it.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Menus.h"
#include "platform/gui/Fonts.h"

namespace gui {

// Shows the menu's visible items with its top-left corner at a point of the screen; the arrows,
// Enter and Escape work it as the mouse does. The item picked, null when none (or when the item
// has left the menu meanwhile).
forms::TMenuItem* ShowPopupMenu(forms::TPopupMenu& menu, int screenX, int screenY);

// Where a drop-down list of `height` pixels stands for a box at `boxY` of `boxHeight` on a screen
// `screenHeight` high: under the box, or above it when there is no room under it (where there is
// more room when there is none on either side; never above the screen's top).
int DropDownTop(int boxY, int boxHeight, int height, int screenHeight);

// Shows a list of entries under a box (at its left edge, at least as wide), `rows` of them at a
// time and scrolled to the current one, which is selected; Up, Down, Home, End and the page keys
// move in it, Enter or a click picks, Escape, F4, Alt+Up or a click elsewhere leaves it. The entry
// picked, -1 when none.
int ShowDropDownList(const std::vector<std::string>& entries, int current, int rows, const TFontChoice& font, int boxX,
                     int boxY, int boxWidth, int boxHeight);

}  // namespace gui
