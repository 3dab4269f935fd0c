// Where the renderer draws the tabs of a tab or page control, and which of them is drawn as the
// selected one, for the screen tests that change tabs by clicks or keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/gui/FormLayout.h"
#include "tests/support/gui/Image.h"

namespace guitest {

// The tabs of the editor's Windows tab control, in their order; the sample machine runs Win7_64.
inline const std::vector<std::string> kWindowsTabs{"XP32",    "XP64",    "Vista32",  "Vista64",  "Win7_32", "Win7_64",
                                                   "Win8_32", "Win8_64", "Win81_32", "Win81_64", "2000",    "98SE"};
inline constexpr size_t kFirstShownTab = 5;

// The horizontal extent of each tab, as the renderer lays its tabs out: from two pixels in, each
// as wide as its caption in the control's font and 12 pixels more.
std::vector<std::pair<int, int>> TabSpans(const ControlLayout& tabs, const std::vector<std::string>& captions);
// Whether the tab is drawn as the selected one: raised to the strip's top line, where the others
// start lower.
bool TabSelected(const Image& shot, const ControlLayout& tabs, const std::vector<std::string>& captions, size_t tab);

}  // namespace guitest
