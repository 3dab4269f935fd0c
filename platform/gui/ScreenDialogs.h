// The dialogs as windows on the screen: message box, input box and file-open dialog. Each runs
// a nested loop of the application (so posted messages, timers and synchronise calls go on)
// until the person answers or the application ends.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Forms.h"

namespace gui {

// The button chosen (ID*); Enter takes the first button, Escape and the close box Cancel (OK
// for a box with OK alone; nothing for one without Cancel).
int ShowMessageBox(forms::TApplication& application, const forms::String& text, const forms::String& caption,
                   forms::UINT flags);
// False for Cancel; value holds the default on entry.
bool ShowInputQuery(forms::TApplication& application, const forms::String& caption, const forms::String& prompt,
                    forms::String& value);
// False for Cancel; fileName (a path on the machine) holds the proposed file on entry, which the
// dialog opens on when it exists. Every path it shows and gives is a Windows path of the machine.
bool ShowOpenFile(forms::TApplication& application, const forms::String& title, const forms::String& filter,
                  const forms::String& initialDir, forms::String& fileName);

// The text (as a label shows it) with a line break between characters wherever a word is wider
// than `width` in the current font, so that a label that wraps at blanks shows all of it.
std::string BreakLongWords(const std::string& text, int width);

// A filter of the class library ("Text files|*.txt|Drivers|*.inf;*.cat") as the file dialog offers
// it: each entry's description and patterns.
struct FileFilter {
  std::string description;
  std::vector<forms::String> patterns;
};
std::vector<FileFilter> ParseFileFilter(const forms::String& filter);

}  // namespace gui
