// The checks of a form's screenshot against its layout: a button's bevel on the rectangle that
// the form resource gives it and its caption inside; a label's text where the label stands. Texts
// are drawn for comparison with the renderer's own font mapping.
#pragma once

#include <string>

#include "tests/support/gui/FormLayout.h"
#include "tests/support/gui/Image.h"
#include "tests/support/gui/TextStamp.h"

namespace guitest {

// The text as the renderer draws it in the control: the control's font, its alignment, in its box.
TextStamp CaptionStamp(const ControlLayout& control, const std::string& text);

// What does not hold of a button on the screenshot (its bevel exactly on its rectangle, its
// caption centred inside); empty when all does.
std::string CheckButton(const Image& shot, const ControlLayout& button);

// Whether the label (or static text) shows the text where its layout puts it.
CaptionCheck CheckLabel(const Image& shot, const ControlLayout& label, const std::string& text);

}  // namespace guitest
