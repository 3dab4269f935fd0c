// A text drawn by the toolkit itself, as the renderer draws a control's caption: in a box of the
// control's size with the control's alignment, dark on light, cut to its ink. A screen test looks
// for it on a screenshot where the box's control is; the font comes from the renderer's mapping.
#pragma once

#include <string>

#include "tests/support/gui/Image.h"

namespace guitest {

struct TextStamp {
  Image ink;   // the drawn text, cut to the pixels it inks
  int dx = 0;  // where the ink starts within the box
  int dy = 0;
  int lineHeight = 0;  // the toolkit's height of a line of the font
};

// Draws UTF-8 text (lines separated by \n) with an FLTK font, size and alignment (Fl_Align) in a
// box of the given size; opens the display connection of the toolkit when it is not open.
TextStamp DrawText(const std::string& text, int flFont, int flSize, int boxWidth, int boxHeight, int flAlign);

// Looks for the stamp within `area` of the screenshot (for a button, inside its bevel): found only
// when it matches there, no more than `tolerance` pixels from where its box (`box`) puts it.
struct CaptionCheck {
  bool ok = false;
  int x = 0, y = 0;  // where the stamp was found (its best place)
  std::string detail;
};
CaptionCheck FindCaption(const Image& shot, Rect box, Rect area, const TextStamp& stamp, int tolerance = 2);

}  // namespace guitest
