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

  // Starts Vornel and opens the configuration editor with its hot key; the editor's window, 0
  // (with the failure said) when a window never came.
  WindowId OpenEditor() {
    window = Start(kTitle);
    if (window == 0) {
      ADD_FAILURE() << "the main window \"" << kTitle << "\" was never shown";
      return 0;
    }
    CheckWindow(window, main);
    // A key goes to the window that has the focus when it comes. A window manager gives a window
    // that it has just shown the focus some time after: the hot key waits for that, as a person
    // waits for the window to become the active one.
    if (focusedByManager && !screen->WaitActive(window)) {
      ADD_FAILURE() << "the window manager never made the main window the active one";
      return 0;
    }
    screen->Key(window, "ctrl+shift+s");
    const WindowId opened = screen->WaitFor(editor.caption);
    if (opened == 0) {
      ADD_FAILURE() << "the editor \"" << editor.caption << "\" was never shown after its hot key";
      return 0;
    }
    CheckWindow(opened, editor);
    if (focusedByManager && !screen->WaitActive(opened)) {
      ADD_FAILURE() << "the window manager never made the editor the active one";
      return 0;
    }
    return opened;
  }
  // A held click on a button of the editor that opens a window with this title; the window, 0
  // (with the failure said) when none comes. Under a window manager, once the manager has made
  // it the active window.
  WindowId OpenFromEditor(WindowId shown, const char* button, std::string_view title) {
    HeldClickOn(shown, editor.Control(button));
    const WindowId opened = screen->WaitFor(title);
    if (opened == 0) {
      ADD_FAILURE() << "the window \"" << title << "\" was never shown after a click on " << button;
      return 0;
    }
    if (focusedByManager && !screen->WaitActive(opened)) {
      ADD_FAILURE() << "the window manager never made the window \"" << title << "\" the active one";
      return 0;
    }
    return opened;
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
