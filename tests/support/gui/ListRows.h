// Reading what a list draws on its selected row: light text on the dark selection band.
#pragma once

#include "tests/support/gui/Image.h"

namespace guitest {

// The same picture with light and dark swapped: a selected row's light text on its dark band
// becomes text as the text checks look for it.
Image Inverted(const Image& shot);

}  // namespace guitest
