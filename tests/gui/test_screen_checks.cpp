// The pixel checks of the screen tests on pictures made here: a text is found only where it is
// and only when it is all that stands there, and a frame only on its exact rectangle. And the
// window manager of the screen tests, once started, takes a window shown at once.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>

#include <memory>
#include <optional>

#include "tests/support/gui/Screen.h"
#include "tests/support/gui/TextStamp.h"
#include "tests/support/gui/VirtualDisplay.h"
#include "tests/support/gui/WindowManager.h"

// After the other headers: the X headers' macros clash with ordinary names.
#include <X11/Xlib.h>

namespace {

using guitest::CheckFrame;
using guitest::DrawText;
using guitest::FindCaption;
using guitest::Image;
using guitest::Rect;
using guitest::Rgb;
using guitest::TextStamp;

constexpr Rgb kFace{192, 192, 192};

// A button as a renderer draws it: a raised frame on the rectangle, the caption centred inside.
void DrawButton(Image& image, Rect r, const std::string& caption) {
  for (int x = r.x; x < r.x + r.w; ++x) {
    image.Set(x, r.y, {255, 255, 255});
    image.Set(x, r.y + r.h - 1, {64, 64, 64});
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    image.Set(r.x, y, {255, 255, 255});
    image.Set(r.x + r.w - 1, y, {64, 64, 64});
  }
  const TextStamp text = DrawText(caption, FL_HELVETICA, 11, r.w, r.h, FL_ALIGN_CENTER);
  for (int y = 0; y < text.ink.Height(); ++y) {
    for (int x = 0; x < text.ink.Width(); ++x) {
      const Rgb p = text.ink.At(x, y);
      image.Set(r.x + text.dx + x, r.y + text.dy + y,
                {uint8_t(kFace.r * p.r / 255), uint8_t(kFace.g * p.g / 255), uint8_t(kFace.b * p.b / 255)});
    }
  }
}

class ScreenChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = guitest::VirtualDisplay::Missing(); !missing.empty()) {
      GTEST_SKIP() << "the screen tests need what this host lacks: " << missing;
    }
    guitest::VirtualDisplay::Shared();
    DrawButton(picture, install, "Install");
    DrawButton(picture, uninstall, "Uninstall");
  }
  TextStamp Stamp(const std::string& text, Rect box) {
    return DrawText(text, FL_HELVETICA, 11, box.w, box.h, FL_ALIGN_CENTER);
  }

  Image picture{300, 60, kFace};
  const Rect install{20, 20, 75, 25};
  const Rect uninstall{150, 20, 75, 25};
};

TEST_F(ScreenChecks, ACaptionIsFoundWhereItsBoxPutsItAndNowhereElse) {
  EXPECT_TRUE(FindCaption(picture, install, install.Inset(3), Stamp("Install", install)).ok);
  EXPECT_TRUE(FindCaption(picture, uninstall, uninstall.Inset(3), Stamp("Uninstall", uninstall)).ok);
  // A text that is only part of what the button shows, or another text, is not its caption.
  EXPECT_FALSE(FindCaption(picture, uninstall, uninstall.Inset(3), Stamp("Install", uninstall)).ok);
  EXPECT_FALSE(FindCaption(picture, install, install.Inset(3), Stamp("Exit", install)).ok);
  // Three pixels away from where the box puts it is too far.
  const Rect moved{install.x + 3, install.y, install.w, install.h};
  EXPECT_FALSE(FindCaption(picture, moved, install.Inset(3), Stamp("Install", install)).ok);
}

TEST_F(ScreenChecks, AFrameIsFoundOnItsExactRectangleOnly) {
  EXPECT_EQ(CheckFrame(picture, install, kFace), "");
  for (const Rect& off : {Rect{21, 20, 75, 25}, Rect{20, 19, 75, 25}, Rect{20, 20, 76, 25}, Rect{20, 20, 75, 24}}) {
    EXPECT_NE(CheckFrame(picture, off, kFace), "") << off.x << "," << off.y << " " << off.w << "x" << off.h;
  }
}

// A window mapped the moment the window manager counts as started is taken by it and shown; a
// manager that is still starting leaves such a window unmapped.
TEST(ScreenWindowManager, ShowsAWindowMappedAsSoonAsItHasStarted) {
  if (const std::string missing = guitest::VirtualDisplay::Missing(); !missing.empty()) {
    GTEST_SKIP() << "the screen tests need what this host lacks: " << missing;
  }
  if (!guitest::WindowManager::Available()) GTEST_SKIP() << "no window manager (openbox) on this host";
  guitest::VirtualDisplay::Shared();
  const guitest::WindowManager manager;
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(display);
  const Window window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 10, 10, 100, 100, 0, 0, 0);
  XStoreName(display.get(), window, "mapped at once");
  XMapWindow(display.get(), window);
  XFlush(display.get());
  EXPECT_EQ(guitest::Screen().WaitFor("mapped at once"), window) << "the window manager never showed the window";
}

}  // namespace
