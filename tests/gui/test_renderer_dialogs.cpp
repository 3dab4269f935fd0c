// The screen dialogs' own rules against a virtual X server: a message's words wider than its line
// broken between characters (never inside a character or a label's "@@"), the rest kept as it is.
// First: the toolkit's X headers define None, a name that the test framework uses.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <sstream>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/gui/Display.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/ScreenDialogs.h"

namespace {

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

struct BreakCase {
  const char* name;
  std::string text;
  int width;
};

class BreakLongWords : public ::testing::TestWithParam<BreakCase> {
 protected:
  void SetUp() override {
    if (!gui::OpenDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    const gui::TFontChoice font = gui::MapFont(forms::TFont{});
    fl_font(font.Face, font.Size);
  }
};

// The text without the breaks put in, and the widest of its lines as a label shows them.
std::string Unbroken(const std::string& text, const std::string& original) {
  std::string out;
  size_t at = 0;
  for (char c : text) {
    // A break that was there before stays.
    if (c == '\n' && (at >= original.size() || original[at] != '\n')) continue;
    out += c;
    ++at;
  }
  return out;
}
double WidestLine(const std::string& text) {
  double widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string shown;
    for (size_t i = 0; i < line.size(); ++i) {
      shown += line[i];
      if (line[i] == '@' && i + 1 < line.size() && line[i + 1] == '@') ++i;
    }
    widest = std::max(widest, fl_width(shown.c_str()));
  }
  return widest;
}

TEST_P(BreakLongWords, BreaksOnlyWordsWiderThanTheLineAndKeepsEveryCharacter) {
  const BreakCase& c = GetParam();
  const std::string broken = gui::BreakLongWords(c.text, c.width);
  EXPECT_EQ(Unbroken(broken, c.text), c.text);
  // Every word that was too wide is now in lines that fit; a text whose words fit is unchanged.
  std::istringstream words(c.text);
  bool tooWide = false;
  for (std::string word; words >> word;) tooWide = tooWide || fl_width(word.c_str()) > c.width;
  if (!tooWide) EXPECT_EQ(broken, c.text);
  std::istringstream pieces(broken);
  for (std::string piece; pieces >> piece;) EXPECT_LE(WidestLine(piece), c.width) << piece;
  // No break inside a UTF-8 character or between the two '@' of a label's "@@".
  for (size_t i = 0; i + 1 < broken.size(); ++i) {
    if (broken[i + 1] != '\n') continue;
    EXPECT_NE(static_cast<unsigned char>(broken[i]) & 0xC0, 0xC0) << "a character cut at " << i;
    if (i + 2 < broken.size()) EXPECT_NE(static_cast<unsigned char>(broken[i + 2]) & 0xC0, 0x80);
    size_t ats = 0;
    while (ats <= i && broken[i - ats] == '@') ++ats;
    EXPECT_EQ(ats % 2, 0u) << "a \"@@\" cut at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreakLongWords,
    ::testing::Values(BreakCase{"WordsThatFit", "Another step of this list is named \"Tools\" already.", 200},
                      BreakCase{"ALongPath",
                                "\"C:\\" + std::string(216, 'x') + "\\setup.exe\" is not in the folder \"D:\\\".", 300},
                      BreakCase{"ALongWordAfterShortOnes", "The file D:\\" + std::string(120, 'y') + " is gone", 150},
                      BreakCase{"AccentedLetters", "C:\\" + Repeat("\xC3\xA9t\xC3\xA9", 40), 80},
                      BreakCase{"LabelAts", "mail@@" + std::string(80, 'z') + "@@@@" + std::string(80, 'z'), 90}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
