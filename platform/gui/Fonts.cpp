#include "platform/gui/Fonts.h"

#include <FL/Fl.H>

#include <array>
#include <string>

#include "platform/rtl/Strings.h"

namespace gui {

namespace {

// The condensed faces come closest to the widths of the fonts the forms were laid out with.
constexpr std::array<const char*, 3> kFamilies = {"DejaVu Sans Condensed", "DejaVu Serif Condensed",
                                                  "DejaVu Sans Mono"};

bool NameIn(const forms::String& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names)
    if (rtl::SameText(name, candidate)) return true;
  return false;
}

int FamilyIndex(const forms::String& name) {
  if (NameIn(name, {u"Courier New", u"Courier", u"Fixedsys", u"Terminal", u"Lucida Console", u"Consolas"})) return 2;
  if (NameIn(name, {u"Times New Roman", u"Times", u"MS Serif", u"Georgia", u"Serif"})) return 1;
  return 0;
}

}  // namespace

int PixelSize(int size) {
  if (size < 0) return -size;
  if (size == 0) size = 8;
  return (size * 96 + 36) / 72;
}

const char* FamilyFor(const forms::String& name) {
  return kFamilies[static_cast<size_t>(FamilyIndex(name))];
}

TFontChoice MapFont(const forms::TFont& font) {
  // Faces from FL_FREE_FONT on: family x (plain, bold, italic, bold italic). The first letter of
  // an Xft face name gives the style.
  static const bool registered = [] {
    static std::array<std::string, kFamilies.size() * 4> names;
    for (size_t family = 0; family < kFamilies.size(); ++family) {
      for (size_t style = 0; style < 4; ++style) {
        std::string& name = names[family * 4 + style];
        name = std::string(1, " BIP"[style]) + kFamilies[family];
        Fl::set_font(static_cast<Fl_Font>(FL_FREE_FONT + family * 4 + style), name.c_str());
      }
    }
    return true;
  }();
  (void)registered;
  int style = (font.Bold ? 1 : 0) + (font.Italic ? 2 : 0);
  auto face = static_cast<Fl_Font>(FL_FREE_FONT + FamilyIndex(font.Name) * 4 + style);
  return TFontChoice{face, static_cast<Fl_Fontsize>(PixelSize(font.Size))};
}

}  // namespace gui
