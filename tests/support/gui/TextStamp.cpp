/*
 * Renders a caption offscreen with FLTK's own drawing and searches a screenshot for it. DrawText
 * fills a white box of the control's size, draws the text in black and crops the result to its
 * inked pixels. It records in dx and dy where that crop sits inside the box. FindCaption adds dx
 * and dy to the control's box origin to get the expected position. It then compares that position
 * with the best match FindText reports. DrawText opens the display itself, so it needs no earlier
 * setup.
 */
#include "tests/support/gui/TextStamp.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace guitest {

TextStamp DrawText(const std::string& text, int flFont, int flSize, int boxWidth, int boxHeight, int flAlign) {
  // The display must be open before an offscreen can be created or drawn into.
  fl_open_display();
  Fl_Offscreen offscreen = fl_create_offscreen(boxWidth, boxHeight);
  fl_begin_offscreen(offscreen);
  fl_color(FL_WHITE);
  fl_rectf(0, 0, boxWidth, boxHeight);
  fl_color(FL_BLACK);
  fl_font(static_cast<Fl_Font>(flFont), flSize);
  // FL_ALIGN_INSIDE is always added, so the text is laid out inside the box as on a control,
  // whatever alignment the caller passes.
  fl_draw(text.c_str(), 0, 0, boxWidth, boxHeight, static_cast<Fl_Align>(flAlign | FL_ALIGN_INSIDE), nullptr, 0);
  // Read while the font set above is still current.
  const int lineHeight = fl_height();
  // The pixels come back as row-major RGB, 3 bytes each, which the indexing below relies on.
  std::unique_ptr<uchar[]> rgb(fl_read_image(nullptr, 0, 0, boxWidth, boxHeight));
  fl_end_offscreen();
  fl_delete_offscreen(offscreen);

  Image box(boxWidth, boxHeight);
  // The bounds start inverted, so the first inked pixel sets all four; x1 stays -1 when nothing is
  // inked.
  int x0 = boxWidth, y0 = boxHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < boxHeight; ++y) {
    for (int x = 0; x < boxWidth; ++x) {
      const uchar* p = rgb.get() + (size_t(y) * boxWidth + x) * 3;
      box.Set(x, y, {p[0], p[1], p[2]});
      // Any channel below 250 counts as ink, so near-white edge pixels such as (252,240,252) still
      // widen the bounds.
      if (p[0] < 250 || p[1] < 250 || p[2] < 250) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  TextStamp stamp;
  stamp.lineHeight = lineHeight;
  // Empty or blank text returns an empty ink image with dx and dy of 0, but still with the line
  // height.
  if (x1 < 0) return stamp;
  stamp.dx = x0;
  stamp.dy = y0;
  // Bounds are inclusive: ink in columns 3 to 12 gives a width of 10.
  stamp.ink = Image(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) stamp.ink.Set(x - x0, y - y0, box.At(x, y));
  return stamp;
}

CaptionCheck FindCaption(const Image& shot, Rect box, Rect area, const TextStamp& stamp, int tolerance) {
  CaptionCheck check;
  const TextMatch match = FindText(shot, area, stamp.ink);
  // Example: a box at (100,50) with dx 4 and dy 2 expects the ink at (104,52); a match at (105,52)
  // gives offsets 1 and 0.
  const int offX = match.x - (box.x + stamp.dx), offY = match.y - (box.y + stamp.dy);
  std::ostringstream detail;
  detail << match.Describe() << "; expected at (" << box.x + stamp.dx << "," << box.y + stamp.dy << ")";
  // Both axes must be within tolerance, and only a found match counts.
  check.ok = match.found && std::abs(offX) <= tolerance && std::abs(offY) <= tolerance;
  check.x = match.x;
  check.y = match.y;
  check.detail = detail.str();
  return check;
}

}  // namespace guitest
