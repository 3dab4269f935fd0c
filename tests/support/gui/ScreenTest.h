// The fixture of the screen tests: a fresh machine with the sample medium and Vornel.exe on D:,
// a private virtual X display, the program started on them, and its windows' screenshots (kept
// as PNG files beside the test when a check fails). Skips with a message when the host lacks the
// virtual X server or xdotool. Tests that use it link vornel_guitestsupport and are built with
// vornel_runs_program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/MediumMachine.h"
#include "tests/support/gui/FormChecks.h"
#include "tests/support/gui/RunningProgram.h"
#include "tests/support/gui/Screen.h"
#include "tests/support/gui/VirtualDisplay.h"

namespace guitest {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    // The program's one-second timer and its pauses between steps pass fifty times faster.
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    machine.PlaceVornel(VORNEL_EXE);
  }
  ~ScreenTest() override { unsetenv("WINSIM_CLOCK_SCALE"); }

  void SetUp() override {
    if (const std::string missing = VirtualDisplay::Missing(); !missing.empty()) {
      GTEST_SKIP() << "the screen tests need what this host lacks: " << missing;
    }
    VirtualDisplay::Shared();
    screen.emplace();
  }
  void TearDown() override {
    if (!HasFailure()) return;
    // What the windows showed, for the person who reads the failure.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    for (size_t i = 0; i < shots.size(); ++i) {
      const auto file = std::filesystem::current_path() / (name + "-" + std::to_string(i) + ".png");
      if (shots[i].WritePng(file)) std::cerr << "screenshot: " << file.string() << "\n";
    }
  }

  // Starts D:\Vornel.exe and waits for its window with this title; 0 when none.
  WindowId Start(std::string_view title) {
    program.emplace(u"D:\\Vornel.exe");
    return screen->WaitFor(title);
  }
  // Grabs the window until the check holds (bounded); the grab is kept for a failure report. A
  // named shot is also written to $VORNEL_SCREENSHOTS_DIR as NAME.png when that is set (make
  // screenshots).
  Image Shot(WindowId window, const std::function<bool(const Image&)>& check,
             std::chrono::milliseconds timeout = kStateTimeout, const std::string& name = {}) {
    shots.push_back(screen->GrabWhen(window, check, timeout));
    const char* folder = std::getenv("VORNEL_SCREENSHOTS_DIR");
    if (folder && *folder && !name.empty()) {
      EXPECT_TRUE(shots.back().WritePng(std::filesystem::path(folder) / (name + ".png"))) << name;
    }
    return shots.back();
  }
  // Clicks the middle of a control of the window.
  void ClickOn(WindowId window, const ControlLayout& control) {
    screen->Click(window, control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2);
  }
  // The window's client size and every button placed on the form itself (bevel and caption),
  // checked on a screenshot taken once all of them show (named for make screenshots); the shot.
  Image CheckForm(WindowId window, const FormLayout& form, const std::string& name = {}) {
    const Rect area = screen->ClientArea(window);
    EXPECT_EQ(area.w, form.clientWidth);
    EXPECT_EQ(area.h, form.clientHeight);
    std::vector<ControlLayout> buttons;
    for (const auto& button : form.OfClass("TButton"))
      if (button.parent.empty()) buttons.push_back(button);
    EXPECT_FALSE(buttons.empty());
    const Image shot = Shot(
        window,
        [&](const Image& image) {
          for (const auto& button : buttons)
            if (!CheckButton(image, button).empty()) return false;
          return true;
        },
        kStateTimeout, name);
    for (const auto& button : buttons) EXPECT_EQ(CheckButton(shot, button), "") << button.name;
    return shot;
  }
  // Waits until the label shows the text (bounded), then checks it on that screenshot (named for
  // make screenshots).
  void ExpectLabel(WindowId window, const ControlLayout& label, const std::string& text,
                   std::chrono::milliseconds timeout = kStateTimeout, const std::string& name = {}) {
    const Image shot = Shot(
        window, [&](const Image& image) { return CheckLabel(image, label, text).ok; }, timeout, name);
    const CaptionCheck check = CheckLabel(shot, label, text);
    EXPECT_TRUE(check.ok) << label.name << " \"" << text << "\": " << check.detail;
  }

  testsupport::MediumMachine machine;
  std::optional<Screen> screen;
  std::optional<RunningProgram> program;
  std::vector<Image> shots;
};

}  // namespace guitest
