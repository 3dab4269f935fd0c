// A screenshot as plain RGB pixels, written out as PNG, and the pixel checks that the screen
// tests make on it: a control's frame where its form puts it, and a text found by matching it
// against the same text drawn by the toolkit (so a font change moves no expectation).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace guitest {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  Rect Inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = {})
      : m_width(width), m_height(height), m_pixels(size_t(width) * height, fill) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  Rgb At(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }
  void Set(int x, int y, Rgb c) { m_pixels[size_t(y) * m_width + x] = c; }
  friend bool operator==(const Image&, const Image&) = default;

  // Writes the image as an 8-bit RGB PNG file; false when it cannot.
  bool WritePng(const std::filesystem::path& file) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<Rgb> m_pixels;
};

// The colour that most pixels of the area have (the face that a control or a window is filled with).
Rgb MostCommon(const Image& image, Rect area);
// The colour that most pixels of a band `width` pixels wide around the rectangle have.
Rgb MostCommonAround(const Image& image, Rect rect, int width = 2);

// Checks that a raised or sunken frame (a button's bevel) has its outer edges exactly on the
// rectangle: most pixels of each edge line differ from the surrounding background and most pixels
// just outside it are the background. Corners are left out (some schemes round them). Returns
// what does not hold, empty when all does.
std::string CheckFrame(const Image& image, Rect rect, Rgb background);

// Where a text stamp (the text drawn dark on light by the toolkit, as wide and high as the text's
// box) was found in an area of a screenshot. Both are reduced to ink masks (darker than halfway
// between their light and their dark); the stamp slides over the area, and each place is scored by
// the pixels of the whole area that disagree with "the stamp here, background elsewhere", so that
// a text that is only part of what is there does not match.
struct TextMatch {
  bool found = false;
  int x = 0, y = 0;    // the stamp's top left, in the screenshot
  int mismatches = 0;  // disagreeing pixels at the best place
  int ink = 0;         // ink pixels of the stamp
  std::string Describe() const;
};
TextMatch FindText(const Image& shot, Rect area, const Image& stamp);

}  // namespace guitest
