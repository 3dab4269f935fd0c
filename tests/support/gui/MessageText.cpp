/*
 * Counts dark pixels against an area's own background. A message box's text area is compared with
 * the same message drawn once on one long line, and ink that is missing means a cut text.
 */
#include "tests/support/gui/MessageText.h"

#include <algorithm>
#include <cstdlib>

#include "platform/forms/Forms.h"
#include "platform/gui/Fonts.h"
#include "tests/support/gui/TextStamp.h"

// After the program's headers: the X headers' macros clash with ordinary names.
#include <FL/Enumerations.H>

namespace guitest {

int TextInk(const Image& shot, Rect area) {
  const Rgb light = MostCommon(shot, area);
  // The threshold is half the background's channel sum: a white face sums 765, so pixels summing
  // under 382 count as ink.
  const int threshold = (light.r + light.g + light.b) / 2;
  int count = 0;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, shot.Height()); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, shot.Width()); ++x) {
      const Rgb p = shot.At(x, y);
      count += p.r + p.g + p.b < threshold;
    }
  return count;
}

Rect MessageArea(const Image& box) {
  // The 47 pixels below the text (12 + 23 + 12) are left out.
  return {0, 0, box.Width(), box.Height() - 12 - 23 - 12};
}

int MessageInk(const std::string& text) {
  const gui::TFontChoice font = gui::MapFont(forms::TFont{});
  // At 8000 pixels wide the message stays on one line.
  const Image line = DrawText(text, font.Face, font.Size, 8000, 40, FL_ALIGN_LEFT | FL_ALIGN_TOP).ink;
  return TextInk(line, {0, 0, line.Width(), line.Height()});
}

bool ShowsWholeMessage(const Image& box, int messageInk) {
  // With 500 ink pixels expected, counts from 450 to 550 pass.
  return std::abs(TextInk(box, MessageArea(box)) - messageInk) * 10 <= messageInk;
}

}  // namespace guitest
