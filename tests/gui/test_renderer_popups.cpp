// Where a dropped-down list stands against its box: under it while there is room, above it when
// there is not, and on the side with more room when neither has enough.
#include <gtest/gtest.h>

#include "platform/gui/PopupMenus.h"

namespace {

struct DropDownCase {
  const char* name;
  int boxY, boxHeight, height, screenHeight;
  int top;
};

class DropDownPlaces : public ::testing::TestWithParam<DropDownCase> {};

TEST_P(DropDownPlaces, UnderTheBoxElseAboveIt) {
  const DropDownCase& c = GetParam();
  EXPECT_EQ(gui::DropDownTop(c.boxY, c.boxHeight, c.height, c.screenHeight), c.top);
}

const DropDownCase kDropDownCases[] = {
    {"RoomUnder", 100, 21, 114, 768, 121},
    {"JustFitsUnder", 633, 21, 114, 768, 654},
    {"NoRoomUnder", 700, 21, 114, 768, 586},
    {"NeitherSideFitsMoreRoomUnder", 100, 21, 1000, 768, 121},
    {"NeitherSideFitsMoreRoomAboveFromTheTop", 600, 21, 1000, 768, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, DropDownPlaces, ::testing::ValuesIn(kDropDownCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
