/*
 * Builds a negative of a screenshot, pixel by pixel and channel by channel.
 */
#include "tests/support/gui/ListRows.h"

#include <cstdint>

namespace guitest {

Image Inverted(const Image& shot) {
  Image out(shot.Width(), shot.Height());
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const Rgb p = shot.At(x, y);
      // Each channel v becomes 255 - v, so 40 turns to 215.
      out.Set(x, y, {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b)});
    }
  return out;
}

}  // namespace guitest
