#include "tests/support/gui/FormChecks.h"

#include <FL/Enumerations.H>

#include "platform/forms/Controls.h"
#include "platform/gui/Fonts.h"
#include "platform/rtl/Strings.h"

namespace guitest {
namespace {

bool IsButton(const ControlLayout& control) {
  return control.className == "TButton";
}

// The box that the text is laid out in: an automatically sized label grows from its top left.
Rect TextBox(const Image& shot, const ControlLayout& control) {
  if (!IsButton(control) && control.autoSize) {
    return {control.rect.x, control.rect.y, shot.Width() - control.rect.x, shot.Height() - control.rect.y};
  }
  return control.rect;
}

TextStamp Stamp(const ControlLayout& control, const std::string& text, Rect box) {
  forms::TFont font;
  font.Name = rtl::FromUtf8(control.font.name);
  font.Size = control.font.size;
  font.Bold = control.font.bold;
  font.Italic = control.font.italic;
  const gui::TFontChoice choice = gui::MapFont(font);
  int align = FL_ALIGN_CENTER;
  if (!IsButton(control)) {
    align = FL_ALIGN_TOP | (control.alignment == "taCenter"         ? FL_ALIGN_CENTER
                            : control.alignment == "taRightJustify" ? FL_ALIGN_RIGHT
                                                                    : FL_ALIGN_LEFT);
  }
  return DrawText(text, choice.Face, choice.Size, box.w, box.h, align);
}

}  // namespace

TextStamp CaptionStamp(const ControlLayout& control, const std::string& text) {
  return Stamp(control, text, control.rect);
}

std::string CheckButton(const Image& shot, const ControlLayout& button) {
  std::string problems;
  const Rgb background = MostCommonAround(shot, button.rect);
  if (auto frame = CheckFrame(shot, button.rect, background); !frame.empty()) problems += "bevel: " + frame;
  // The caption, looked for inside the bevel and inside the focus frame that a focused button
  // draws just within it.
  const CaptionCheck caption =
      FindCaption(shot, button.rect, button.rect.Inset(4), CaptionStamp(button, button.caption));
  if (!caption.ok) problems += "caption \"" + button.caption + "\": " + caption.detail;
  return problems;
}

CaptionCheck CheckLabel(const Image& shot, const ControlLayout& label, const std::string& text) {
  // Line by line: renderers space lines a pixel or two apart differently, which moves no line
  // more than that from the one above it.
  const int tolerance = 2;
  const Rect box = TextBox(shot, label);
  CaptionCheck all;
  all.ok = true;
  int lineTop = box.y;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const TextStamp stamp = Stamp(label, line, box);
    if (stamp.ink.Width() > 0) {
      const Rect lineBox{box.x, lineTop, box.w, box.h};
      // Looked for around where the line should be, so that neighbouring controls do not count.
      const Rect area{box.x + stamp.dx - tolerance, lineTop + stamp.dy - tolerance, stamp.ink.Width() + 2 * tolerance,
                      stamp.ink.Height() + 2 * tolerance};
      const CaptionCheck check = FindCaption(shot, lineBox, area, stamp, tolerance);
      all.ok = all.ok && check.ok;
      all.detail += "\"" + line + "\": " + check.detail + "; ";
      lineTop = check.y - stamp.dy;
    }
    lineTop += stamp.lineHeight;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return all;
}

}  // namespace guitest
