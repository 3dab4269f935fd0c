// A window's layout as its form resource states it (the text form built into the program), read
// at test time so that a screen test checks the figures of the resource itself: the client size,
// the caption, and each control's rectangle in the client area, caption, font and alignment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/gui/Image.h"

namespace guitest {

struct FontSpec {
  std::string name = "MS Sans Serif";
  int size = 8;  // points
  bool bold = false;
  bool italic = false;
};

struct ControlLayout {
  std::string name;
  std::string className;
  std::string parent;  // the component it is placed in, empty for the form
  Rect rect;           // in the client area
  std::string caption;
  FontSpec font;
  std::string alignment = "taLeftJustify";
  bool autoSize = true;  // labels grow to their text
  bool isDefault = false;
  bool isCancel = false;
  bool visible = true;
};

struct FormLayout {
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  FontSpec font;
  std::vector<ControlLayout> controls;  // nested ones too, each placed in the client area

  // The layout of the resource registered for a form class; throws when there is none.
  static FormLayout Of(std::string_view formClass);
  const ControlLayout& Control(std::string_view name) const;  // throws when there is none
  std::vector<ControlLayout> OfClass(std::string_view className) const;
};

}  // namespace guitest
