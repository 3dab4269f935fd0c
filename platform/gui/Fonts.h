// How the renderer shows a form's font: the installed face (DejaVu) that stands for the named one,
// and the size in pixels at 96 dots per inch. Screen tests render expected texts with the same.
#pragma once

#include <FL/Enumerations.H>

#include "platform/forms/Controls.h"

namespace gui {

struct TFontChoice {
  Fl_Font Face;
  Fl_Fontsize Size;
};

// Pixels for a font size: a positive size is in points (x 96/72, rounded), a negative one is
// already pixels; 0 stands for the default 8 points.
int PixelSize(int size);
// The FLTK face and pixel size for a form's font (bold and italic kept). Registers the faces
// with FLTK on first use (main thread).
TFontChoice MapFont(const forms::TFont& font);
// The installed family that stands for a font name: "DejaVu Sans Mono" for fixed-pitch names,
// "DejaVu Serif Condensed" for serif ones, "DejaVu Sans Condensed" for the rest ("MS Sans Serif",
// "Tahoma" ...).
const char* FamilyFor(const forms::String& name);

}  // namespace gui
