// What a message box shows of its message: the ink of its text area (above its buttons) against
// the ink of the whole message drawn on one line in the dialogs' font, so that a text cut short
// shows as ink missing however the box wraps it.
#pragma once

#include <string>

#include "tests/support/gui/Image.h"

namespace guitest {

// Pixels of the area darker than halfway between black and the area's background (most of it).
int TextInk(const Image& shot, Rect area);
// A message box's text area: above its buttons (23 pixels high, 12 from the bottom, 24 below the
// text).
Rect MessageArea(const Image& box);
// The ink of the message drawn on one line in the dialogs' font.
int MessageInk(const std::string& text);
// Whether the box's text area holds the message's ink, within a tenth.
bool ShowsWholeMessage(const Image& box, int messageInk);

}  // namespace guitest
