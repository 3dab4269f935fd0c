/*
 * Recomputes where the renderer puts each tab from caption widths measured in the control's mapped
 * font. It then tells the selected tab by its edge drawn on the strip's top row.
 */
#include "tests/support/gui/TabStrips.h"

#include "platform/gui/Fonts.h"
#include "platform/rtl/Strings.h"

// After the program's headers: the X headers' macros clash with ordinary names.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace guitest {

std::vector<std::pair<int, int>> TabSpans(const ControlLayout& tabs, const std::vector<std::string>& captions) {
  // The display must be open before fonts can be set and text measured.
  fl_open_display();
  forms::TFont font;
  font.Name = rtl::FromUtf8(tabs.font.name);
  font.Size = tabs.font.size;
  const gui::TFontChoice choice = gui::MapFont(font);
  fl_font(choice.Face, choice.Size);
  std::vector<std::pair<int, int>> spans;
  int left = tabs.rect.x + 2;
  for (const std::string& caption : captions) {
    // Each tab is its caption's width plus 12 and starts where the previous one ended: with the
    // strip at x 0, a 40-pixel first caption spans 2 to 54.
    const int right = left + static_cast<int>(fl_width(caption.c_str())) + 12;
    spans.emplace_back(left, right);
    left = right;
  }
  return spans;
}

bool TabSelected(const Image& shot, const ControlLayout& tabs, const std::vector<std::string>& captions, size_t tab) {
  const auto [left, right] = TabSpans(tabs, captions).at(tab);
  const int middle = (left + right) / 2;
  // At the tab's middle, a top row that differs from the row below means the tab's edge reaches
  // the top line.
  return !(shot.At(middle, tabs.rect.y) == shot.At(middle, tabs.rect.y + 1));
}

}  // namespace guitest
