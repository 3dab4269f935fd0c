// The program's windows as a person meets them with and without a window manager: none is a dead
// end (the keyboard reaches a window still there, Alt+F4 closes the focused one), the file dialog
// takes the keys when it opens and opens folders and accepts files by double clicks, modal and
// dialog windows carry the hints that keep a manager from minimising them, and a message with a
// path longer than its line shows all of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "tests/support/HostRun.h"
#include "tests/support/gui/EditorScreenTest.h"
#include "tests/support/gui/MessageText.h"
#include "tests/support/gui/WindowManager.h"

// After the program's headers: the X headers' macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using guitest::ControlLayout, guitest::Image, guitest::Rect, guitest::WindowId;
using namespace std::chrono_literals;

// The application's title, which message boxes carry.
constexpr const char* kApplication = "Vornel";

// The file dialog's fields: right of their 70-pixel labels, 22 pixels high, in the form font.
constexpr Rect kLookInField{84, 12, 344, 22};
constexpr Rect kFileList{12, 42, 416, 190};

// An xdotool command as a person's hands give it: to whatever window has the keyboard focus,
// never focusing one first.
void Xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), guitest::FindProgram("xdotool"));
  const auto result = simtest::RunHost(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
}

class ScreenWindows : public guitest::EditorScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    if (IsSkipped()) return;
    if (GetParam()) {
      if (!guitest::WindowManager::Available())
        GTEST_SKIP() << "no window manager (openbox) on this host: scripts/install-deps.sh installs it";
      manager.emplace();
      focusedByManager = true;
    }
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
    EditorScreenTest::TearDown();
  }

  // The window that has the keyboard focus (0 when none has).
  WindowId KeyboardFocus() const {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused == PointerRoot ? 0 : focused;
  }
  bool FocusComesTo(WindowId shown) const {
    return screen->WaitUntil([&] { return KeyboardFocus() == shown; }, guitest::kStateTimeout);
  }
  // The names of the atoms a property of the window lists.
  std::vector<std::string> Atoms(WindowId shown, const char* property) const {
    std::vector<std::string> names;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, shown, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
        names.emplace_back(name ? name : "");
        if (name) XFree(name);
      }
    }
    if (data) XFree(data);
    return names;
  }
  bool Lists(WindowId shown, const char* property, const std::string& atom) const {
    const auto names = Atoms(shown, property);
    return std::find(names.begin(), names.end(), atom) != names.end();
  }
  // The functions that the window's Motif hints allow the manager (-1 when they name none).
  long MotifFunctions(WindowId shown) const {
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    long functions = -1;
    if (XGetWindowProperty(display, shown, motif, 0, 5, False, motif, &type, &format, &count, &after, &data) ==
            Success &&
        data && count >= 2) {
      const auto* hints = reinterpret_cast<const long*>(data);
      if (hints[0] & 1) functions = hints[1];
    }
    if (data) XFree(data);
    return functions;
  }
  // Checks that a dialog can be moved and closed but not minimised or maximised: as its hints ask
  // and, under a window manager, as the manager allows.
  void ExpectNoMinimise(WindowId shown, const char* what) {
    constexpr long kAll = 1, kMinimise = 8, kMaximise = 16, kClose = 32;
    const long functions = MotifFunctions(shown);
    EXPECT_TRUE(functions >= 0 && !(functions & (kAll | kMinimise | kMaximise)) && (functions & kClose))
        << what << " asks for the functions " << functions;
    if (!manager) return;
    EXPECT_TRUE(screen->WaitUntil([&] { return Lists(shown, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"); }))
        << what << ": the window manager allows no close";
    EXPECT_FALSE(Lists(shown, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE")) << what << " can be maximised";
    // The manager may offer to minimise it all the same (Openbox keeps it in the window's menu):
    // minimised as a person's click on the menu does it, it comes back, and the main window
    // with it.
    XSelectInput(display, shown, StructureNotifyMask);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = shown;
    request.xclient.message_type = XInternAtom(display, "WM_CHANGE_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = IconicState;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    XEvent gone;
    EXPECT_TRUE(screen->WaitUntil([&] { return XCheckTypedWindowEvent(display, shown, UnmapNotify, &gone); }))
        << what << " is not minimised";
    EXPECT_TRUE(screen->WaitUntil([&] { return Viewable(shown) && Viewable(window); }))
        << what << " stays minimised, or hides the main window";
  }
  bool Viewable(WindowId shown) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, shown, &attributes) && attributes.map_state == IsViewable;
  }

  // Keys pressed and text typed as a person does, into the window that has the focus.
  static void PressKeys(const std::string& keys) { Xdotool({"key", "--delay", "100", keys}); }
  static void TypeText(const std::string& text) { Xdotool({"type", "--delay", "30", text}); }
  // A double click as a hand makes it: two presses held 150 ms each, a tenth of a second apart.
  void DoubleClick(WindowId on, int x, int y) const {
    const Rect area = screen->ClientArea(on);
    Xdotool({"mousemove", std::to_string(area.x + x), std::to_string(area.y + y), "mousedown", "1", "sleep", "0.15",
             "mouseup", "1", "sleep", "0.1", "mousedown", "1", "sleep", "0.15", "mouseup", "1"});
  }

  // Opens the editor on a step (a held click on its row); the editor's window.
  WindowId OpenEditorOnStep(int row) {
    const WindowId shown = OpenEditor();
    const ControlLayout& list = editor.Control("itemListBox");
    if (shown != 0) screen->HeldClick(shown, list.rect.x + 40, RowMiddle(list, row), 150ms);
    return shown;
  }
  static int RowMiddle(const ControlLayout& list, int row) {
    return list.rect.y + 2 + RowHeight(list) * row + RowHeight(list) / 2;
  }
  // A line of text where an input shows it (inside its frame and margin), in the form font.
  static ControlLayout FieldText(Rect field) {
    ControlLayout text;
    text.className = "TLabel";
    text.autoSize = false;
    text.rect = {field.x + 5, field.y + 3, field.w - 10, RowHeight(text)};
    return text;
  }
  // A row of the file dialog's list.
  static int FileRowMiddle(int row) {
    ControlLayout list;
    list.rect = kFileList;
    return RowMiddle(list, row);
  }

  std::optional<guitest::WindowManager> manager;
  _XDisplay* display = nullptr;
};

// Open the process viewer from the editor, click the editor and leave it with Exit: the viewer,
// which has no Close button, stays above the main window. The keys still reach the program's
// windows: without a window manager the main window takes the focus and comes to the front; Alt+F4
// closes the viewer, then the main window, which ends the program.
TEST_P(ScreenWindows, TheProcessViewerLeftOverTheMainWindowIsNoDeadEnd) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const guitest::FormLayout viewer = guitest::FormLayout::Of("TviewProcessForm");
  const WindowId viewing = OpenFromEditor(shown, "viewProcessButton", viewer.caption);
  ASSERT_NE(viewing, 0u);
  HeldClickOn(shown, editor.Control("setupCaptionEdit"));
  HeldClickOn(shown, editor.Control("exitButton"));
  ASSERT_TRUE(screen->WaitGone(editor.caption));

  if (!manager) {
    EXPECT_TRUE(FocusComesTo(window)) << "the main window does not get the keys when the editor goes";
    EXPECT_TRUE(screen->WaitUntil([&] { return screen->StackedAbove(window, viewing); }, guitest::kStateTimeout))
        << "the main window stays behind the viewer";
    // What the screen shows at the main window's place is the main window, buttons and all.
    Image asShown;
    const auto mainShown = [&] {
      asShown = screen->GrabAsShown(window);
      for (const ControlLayout& button : main.OfClass("TButton"))
        if (!guitest::CheckButton(asShown, button).empty()) return false;
      return true;
    };
    EXPECT_TRUE(screen->WaitUntil(mainShown, guitest::kStateTimeout)) << "the main window is not seen";
    shots.push_back(asShown);
  } else {
    EXPECT_TRUE(screen->WaitUntil([&] { return KeyboardFocus() == window || KeyboardFocus() == viewing; },
                                  guitest::kStateTimeout))
        << "no window of the program has the keys when the editor goes";
  }

  // A click on the viewer where the main window leaves it uncovered, and Alt+F4.
  const ControlLayout& threads = viewer.Control("threadListBox");
  screen->HeldClick(viewing, threads.rect.x + threads.rect.w / 2, threads.rect.y + 30, 150ms);
  ASSERT_TRUE(FocusComesTo(viewing));
  PressKeys("alt+F4");
  ASSERT_TRUE(screen->WaitGone(viewer.caption)) << "Alt+F4 does not close the viewer";
  ASSERT_TRUE(FocusComesTo(window)) << "the main window does not get the keys when the viewer goes";
  Shot(window, [&](const Image& image) {
    for (const ControlLayout& button : main.OfClass("TButton"))
      if (!guitest::CheckButton(image, button).empty()) return false;
    return true;
  });
  PressKeys("alt+F4");
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout)) << "Alt+F4 does not close the main window";
  EXPECT_EQ(program->ExitCode(), 0u);
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

// Alt+F4 on the modal editor is its close box: the editor goes, the main window gets the keys
// back and its hot key opens the editor again.
TEST_P(ScreenWindows, AltF4ClosesTheModalEditorAndGivesTheKeysBack) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  ASSERT_TRUE(FocusComesTo(shown)) << "the editor does not get the keys when it comes";
  PressKeys("alt+F4");
  ASSERT_TRUE(screen->WaitGone(editor.caption)) << "Alt+F4 does not close the editor";
  ASSERT_TRUE(FocusComesTo(window));
  CheckWindow(window, main);
  PressKeys("ctrl+shift+s");
  const WindowId again = screen->WaitFor(editor.caption);
  ASSERT_NE(again, 0u) << "the main window does not take its hot key";
  CheckWindow(again, editor);
}

// The modal editor is marked modal and asks for no minimise button; the main window is neither.
TEST_P(ScreenWindows, TheModalEditorIsMarkedModalAndCannotBeMinimised) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  EXPECT_TRUE(
      screen->WaitUntil([&] { return Lists(shown, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"); }, guitest::kStateTimeout))
      << "the editor is not marked modal";
  EXPECT_TRUE(Lists(shown, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
  ExpectNoMinimise(shown, "the editor");
  EXPECT_FALSE(Lists(window, "_NET_WM_STATE", "_NET_WM_STATE_MODAL")) << "the main window is marked modal";
  EXPECT_FALSE(Lists(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
  CheckWindow(shown, editor);
}

// Browse on the Tools step: the file dialog takes the keys at once, on its name field; a file
// typed there by its 229-character path (outside the medium's folder) is refused with a message
// that shows the whole path, wrapped between characters within the box, which asks for no
// minimise button either.
TEST_P(ScreenWindows, TheFileDialogTakesTheKeysAndALongPathIsShownWhole) {
  const std::string folder = "C:\\" + std::string(216, 'x').replace(0, 18, "Sample_Driver_Pkg_");
  const std::string path = folder + "\\setup.exe";
  ASSERT_EQ(path.size(), 229u);
  machine.WriteFile(path, "setup");
  // "Tools", the sixth step, runs D:\tools\setup.exe.
  const WindowId shown = OpenEditorOnStep(5);
  ASSERT_NE(shown, 0u);
  const WindowId dialog = OpenFromEditor(shown, "_browserButton", "Open");
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(FocusComesTo(dialog)) << "the file dialog does not get the keys";
  ExpectNoMinimise(dialog, "the file dialog");
  TypeText(path);
  PressKeys("Return");

  const WindowId box = screen->WaitFor(kApplication);
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(FocusComesTo(box)) << "the message box does not get the keys";
  ExpectNoMinimise(box, "the message box");
  const int messageInk =
      guitest::MessageInk("\"" + path + "\" is not in the folder \"D:\\\"; the setting is not changed.");
  const Image shot = Shot(
      box, [&](const Image& image) { return guitest::ShowsWholeMessage(image, messageInk); }, 10s,
      "long-path-message-box");
  EXPECT_TRUE(guitest::ShowsWholeMessage(shot, messageInk)) << "the box does not show the whole text";
  const Rect area = guitest::MessageArea(shot);
  EXPECT_EQ(guitest::TextInk(shot, {area.w - 8, 0, 8, area.h}), 0) << "the text runs to the box's right edge";
  EXPECT_LE(screen->ClientArea(box).x + shot.Width(), guitest::VirtualDisplay::kScreenWidth);

  // Enter answers the box, and the editor has the keys again.
  PressKeys("Return");
  ASSERT_TRUE(screen->WaitGone(kApplication));
  EXPECT_TRUE(FocusComesTo(shown)) << "the editor does not get the keys back";
  ExpectLabel(shown, FieldText(editor.Control("setupExeNameEdit").rect), "tools\\setup.exe", guitest::kStateTimeout);
}

// In the file dialog a double click on ".." opens the folder above, on a folder opens it, and on
// a file accepts it: the step then names the file.
TEST_P(ScreenWindows, TheFileDialogOpensFoldersAndAcceptsAFileByDoubleClicks) {
  const WindowId shown = OpenEditorOnStep(5);
  ASSERT_NE(shown, 0u);
  const WindowId dialog = OpenFromEditor(shown, "_browserButton", "Open");
  ASSERT_NE(dialog, 0u);
  ExpectLabel(dialog, FieldText(kLookInField), "D:\\tools\\", guitest::kStateTimeout);
  // The list shows MSI files first: in D:\tools\ only "..".
  DoubleClick(dialog, kFileList.x + 40, FileRowMiddle(0));
  ExpectLabel(dialog, FieldText(kLookInField), "D:\\", 10s, "open-file-dialog-root");

  // The root lists its folders in the order the machine gives them (no ".." above a drive).
  int productRow = -1, row = 0;
  win::FolderListing listing(u"D:\\");
  for (const win::FolderEntry& entry : listing.ReadEntries()) {
    if (!(entry.attributes & win::FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (entry.name == u"product") productRow = row;
    ++row;
  }
  ASSERT_GE(productRow, 0);
  DoubleClick(dialog, kFileList.x + 40, FileRowMiddle(productRow));
  ExpectLabel(dialog, FieldText(kLookInField), "D:\\product\\", 10s, "open-file-dialog-product");

  // "..", then VornelSample.msi.
  DoubleClick(dialog, kFileList.x + 40, FileRowMiddle(1));
  ASSERT_TRUE(screen->WaitGone("Open")) << "a double click on a file does not accept it";
  ExpectLabel(shown, FieldText(editor.Control("setupExeNameEdit").rect), "product\\VornelSample.msi",
              guitest::kStateTimeout);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenWindows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithWindowManager" : "WithoutWindowManager"; });

}  // namespace
