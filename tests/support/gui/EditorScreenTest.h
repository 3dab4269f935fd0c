// The screen tests' fixture for the configuration editor: Vornel started on the sample medium, its
// main window checked, and the editor opened with its hot key; held clicks on controls of the
// forms' layouts. Under a window manager that gives the windows the focus (which their buttons
// then show), set `focusedByManager`: the windows are checked by their size only.
#pragma once

#include "tests/support/gui/ScreenTest.h"

namespace guitest {

class EditorScreenTest : public ScreenTest {
 protected:
  // The main window's title: the sample medium's caption.
  static constexpr const char* kTitle = "Vornel Sample Setup";

  // Starts Vornel and opens the configuration editor with its hot key; the editor's window.
  WindowId OpenEditor() {
    window = Start(kTitle);
    if (window == 0) return 0;
    CheckWindow(window, main);
    // Under a window manager a key may come before the window has the focus that the manager
    // gives it, and go nowhere: the hot key is pressed again then. Once the modal editor is open,
    // the main window takes no keys, so a late first press opens no second editor.
    WindowId opened = 0;
    for (int tries = focusedByManager ? 3 : 1; opened == 0 && tries > 0; --tries) {
      screen->Key(window, "ctrl+shift+s");
      opened = screen->WaitFor(editor.caption, focusedByManager ? 7s : 20s);
    }
    if (opened != 0) CheckWindow(opened, editor);
    return opened;
  }
  // A held click on a button of the editor that opens a window with this title; the window, 0
  // when none comes.
  WindowId OpenFromEditor(WindowId shown, const char* button, std::string_view title) {
    HeldClickOn(shown, editor.Control(button));
    return screen->WaitFor(title);
  }
  // Checks a window against its form.
  void CheckWindow(WindowId shown, const FormLayout& form) {
    if (!focusedByManager) {
      CheckForm(shown, form);
      return;
    }
    EXPECT_EQ(screen->ClientArea(shown).w, form.clientWidth);
    EXPECT_EQ(screen->ClientArea(shown).h, form.clientHeight);
  }
  void HeldClickOn(WindowId on, const ControlLayout& control) {
    screen->HeldClick(on, control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2);
  }
  // The height of a row of a list in its font, as the toolkit lays it out.
  static int RowHeight(const ControlLayout& list) { return CaptionStamp(list, "Ag").lineHeight; }

  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout editor = FormLayout::Of("TsetupOption_Form");
  WindowId window = 0;
  bool focusedByManager = false;
};

}  // namespace guitest
