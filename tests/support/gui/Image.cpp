/*
 * Pixel helpers for screenshot checks: writing an image as an 8-bit RGB PNG, estimating a
 * background by counting exact colours, checking a frame against that background, and locating a
 * drawn text stamp in a screenshot. Text is compared as ink masks, where each pixel is marked when
 * its luma falls below the midpoint between the background and the darkest pixel. FindText slides
 * the stamp over every offset in the clipped area and keeps the placement with the fewest
 * disagreeing pixels.
 */
#include "tests/support/gui/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace guitest {
namespace {

// Integer luma with weights per thousand; white (255,255,255) gives 255 and black gives 0.
int Luma(Rgb c) {
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// The intersection with the image bounds; a rectangle wholly outside comes back with zero width
// and height.
Rect Clip(const Image& image, Rect r) {
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int x1 = std::min(r.x + r.w, image.Width()), y1 = std::min(r.y + r.h, image.Height());
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The ink of an area: pixels darker than halfway between its light (its background) and its darkest.
std::vector<uint8_t> InkMask(const Image& image, Rect area, int light, int* inkCount) {
  // Starting dark at light means lighter pixels never count; with light 240 and a darkest pixel of
  // 40, the threshold is 140. An empty area leaves the mask all zero.
  int dark = light;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) dark = std::min(dark, Luma(image.At(x, y)));
  // The mask is indexed relative to the area's origin, in rows area.w wide; At is read over the
  // whole area, so callers pass areas inside the image, as FindText does after Clip.
  std::vector<uint8_t> mask(size_t(area.w) * area.h, 0);
  int count = 0;
  if (light - dark >= 48) {  // a faint difference is noise, not text
    const int threshold = (light + dark) / 2;
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x)
        if (Luma(image.At(area.x + x, area.y + y)) < threshold) {
          mask[size_t(y) * area.w + x] = 1;
          ++count;
        }
  }
  if (inkCount) *inkCount = count;
  return mask;
}

using ColourCounts = std::map<uint32_t, int>;

void Count(const Image& image, Rect area, ColourCounts& counts) {
  area = Clip(image, area);
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      Rgb c = image.At(x, y);
      // The colour key packs r, g and b into the low 24 bits.
      ++counts[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b];
    }
}

Rgb Commonest(const ColourCounts& counts) {
  if (counts.empty()) return {};
  // std::max_element keeps the first maximum and the map is ordered by key, so on a tie the lowest
  // packed colour wins.
  auto best =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return {uint8_t(best->first >> 16), uint8_t(best->first >> 8), uint8_t(best->first)};
}

}  // namespace

bool Image::WritePng(const std::filesystem::path& file) const {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!out || m_width == 0 || m_height == 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by longjmp back here; the structs are destroyed, the unique_ptr still
  // closes the file, and the write reports false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, m_width, m_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are handed to libpng straight from m_pixels, which works only because Rgb is three packed
  // bytes in r, g, b order.
  static_assert(sizeof(Rgb) == 3);
  for (int y = 0; y < m_height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&m_pixels[size_t(y) * m_width]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

Rgb MostCommon(const Image& image, Rect area) {
  ColourCounts counts;
  Count(image, area, counts);
  return Commonest(counts);
}

// Four strips of the given width surround r without touching it; the top and bottom strips span
// r.w + 2*width, so they cover the corners. For r {10,10,20,10} with width 2, the top strip is
// {8,8,24,2}.
Rgb MostCommonAround(const Image& image, Rect r, int width) {
  ColourCounts counts;
  Count(image, {r.x - width, r.y - width, r.w + 2 * width, width}, counts);
  Count(image, {r.x - width, r.y + r.h, r.w + 2 * width, width}, counts);
  Count(image, {r.x - width, r.y, width, r.h}, counts);
  Count(image, {r.x + r.w, r.y, width, r.h}, counts);
  return Commonest(counts);
}

std::string CheckFrame(const Image& image, Rect r, Rgb background) {
  struct Edge {
    const char* name;
    int x, y, dx, dy, length;  // the edge line, inside the rectangle
    int ox, oy;                // the step to the line just outside
  };
  // Each edge skips three pixels at both ends, so the corners are not tested; a 20-wide rectangle
  // checks 14 pixels along the top.
  const Edge edges[] = {
      {"top", r.x + 3, r.y, 1, 0, r.w - 6, 0, -1},
      {"bottom", r.x + 3, r.y + r.h - 1, 1, 0, r.w - 6, 0, 1},
      {"left", r.x, r.y + 3, 0, 1, r.h - 6, -1, 0},
      {"right", r.x + r.w - 1, r.y + 3, 0, 1, r.h - 6, 1, 0},
  };
  std::ostringstream problems;
  for (const Edge& e : edges) {
    int onEdge = 0, outside = 0, total = 0;
    for (int i = 0; i < e.length; ++i) {
      int x = e.x + i * e.dx, y = e.y + i * e.dy;
      if (!image.Contains(x, y) || !image.Contains(x + e.ox, y + e.oy)) continue;
      ++total;
      if (!(image.At(x, y) == background)) ++onEdge;
      if (image.At(x + e.ox, y + e.oy) == background) ++outside;
    }
    // An edge passes when at least 90% of its checked pixels differ from the background and the
    // pixels just outside match it; with 14 checked, 13 are needed. An edge with nothing checkable
    // fails.
    if (total == 0 || onEdge * 10 < total * 9 || outside * 10 < total * 9) {
      problems << e.name << " edge: " << onEdge << "/" << total << " framed, " << outside << "/" << total
               << " background outside; ";
    }
  }
  return problems.str();
}

std::string TextMatch::Describe() const {
  std::ostringstream s;
  s << (found ? "found" : "not found") << " at (" << x << "," << y << "), " << mismatches << " of " << ink
    << " ink pixels disagree";
  return s.str();
}

TextMatch FindText(const Image& shot, Rect area, const Image& stamp) {
  TextMatch best;
  area = Clip(shot, area);
  int stampInk = 0, areaInk = 0;
  const Rect whole{0, 0, stamp.Width(), stamp.Height()};
  // The stamp is drawn on white; the area's background is what most pixels around it show.
  const auto stampMask = InkMask(stamp, whole, 255, &stampInk);
  const auto areaMask = InkMask(shot, area, Luma(MostCommon(shot, area.Inset(-3))), &areaInk);
  best.ink = stampInk;
  // The starting score equals that of a stamp overlapping no ink at all, so a placement is
  // recorded only if it beats that. A stamp without ink, or one larger than the area, returns
  // unfound at once.
  best.mismatches = stampInk + areaInk;
  if (stampInk == 0 || stamp.Width() > area.w || stamp.Height() > area.h) return best;
  for (int oy = 0; oy + stamp.Height() <= area.h; ++oy) {
    for (int ox = 0; ox + stamp.Width() <= area.w; ++ox) {
      // The area's ink outside the stamp disagrees; inside, every pixel that differs.
      int inside = 0, mismatches = 0;
      // Rows stop once the running count reaches the best score; because only a strictly smaller
      // score replaces the best, ties keep the earliest offset, scanning top to bottom and left to
      // right.
      for (int y = 0; y < stamp.Height() && mismatches < best.mismatches; ++y) {
        for (int x = 0; x < stamp.Width(); ++x) {
          const uint8_t a = areaMask[size_t(oy + y) * area.w + ox + x];
          inside += a;
          mismatches += a != stampMask[size_t(y) * stamp.Width() + x];
        }
      }
      // The area's ink outside the stamp's window counts against this placement.
      mismatches += areaInk - inside;
      if (mismatches < best.mismatches) {
        best.mismatches = mismatches;
        best.x = area.x + ox;
        best.y = area.y + oy;
      }
    }
  }
  // Anti-aliased edges may fall either side of the threshold; a few pixels of them are allowed.
  best.found = best.mismatches <= 2 + stampInk / 20;
  return best;
}

}  // namespace guitest
