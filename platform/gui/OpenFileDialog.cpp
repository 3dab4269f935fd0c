// The file-open dialog on the screen. It works on the machine's drives in Windows paths: the folder
// it looks in, its list and its name field show the paths as the program names them, never the
// host's, and a proposed file that exists opens the dialog in its folder with the file selected.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>

#include <functional>
#include <utility>
#include <vector>

#include "platform/gui/Fonts.h"
#include "platform/gui/ScreenDialogs.h"
#include "platform/gui/Widgets.h"
#include "platform/gui/WindowStacking.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace gui {

std::vector<FileFilter> ParseFileFilter(const forms::String& filter) {
  std::vector<FileFilter> out;
  std::vector<forms::String> parts;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find(u'|', start);
    if (bar == forms::String::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter entry{rtl::ToUtf8(parts[i]), {}};
    const forms::String& patterns = parts[i + 1];
    size_t from = 0;
    while (from <= patterns.size()) {
      size_t semicolon = patterns.find(u';', from);
      if (semicolon == forms::String::npos) semicolon = patterns.size();
      if (semicolon > from) entry.patterns.push_back(patterns.substr(from, semicolon - from));
      from = semicolon + 1;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

using forms::String;

constexpr int kW = 440, kMargin = 12, kLabelW = 70, kFieldX = kMargin + kLabelW + 2, kButtonW = 75, kButtonH = 23;
constexpr int kRowH = 22, kListY = 42, kNameY = 242, kTypeY = 272, kH = kTypeY + kButtonH + kMargin;
constexpr int kFieldW = kW - kFieldX - kMargin - kButtonW - 9;

// The list of folders and files: a click selects a row (the list's callback), a double click
// also opens or accepts it (OnDoubleClick, after the first click's selection).
class FileListWidget : public RowListWidget {
 public:
  using RowListWidget::RowListWidget;
  std::function<void()> OnDoubleClick;
  int handle(int event) override {
    const bool second = event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0;
    const int handled = RowListWidget::handle(event);
    if (second && value() > 0 && OnDoubleClick) OnDoubleClick();
    return handled;
  }
};

class OpenFileWindow : public Fl_Double_Window {
 public:
  OpenFileWindow(const String& title, const String& filter)
      : Fl_Double_Window(kW, kH), m_filters(ParseFileFilter(filter)) {
    copy_label(LabelText(title.empty() ? u"Open" : title).c_str());
    const TFontChoice font = MapFont(forms::TFont{});
    auto styled = [&](auto* widget) {
      widget->labelfont(font.Face);
      widget->labelsize(font.Size);
      return widget;
    };
    auto label = [&](int y, const char* text) {
      styled(new Fl_Box(kMargin, y, kLabelW, kRowH, text))->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    };
    // A field of text in the dialog's font, calling a handler of the window.
    auto typed = [&](auto* widget, Fl_Callback* handler, Fl_When when) {
      styled(widget)->textfont(font.Face);
      widget->textsize(font.Size);
      widget->when(when);
      widget->callback(handler, this);
      return widget;
    };
    label(kMargin, "Look in:");
    m_folder = typed(new Fl_Input(kFieldX, kMargin, kW - kFieldX - kMargin, kRowH),
                     Call<&OpenFileWindow::OnFolderTyped>, FL_WHEN_ENTER_KEY_ALWAYS);
    m_list = typed(new FileListWidget(kMargin, kListY, kW - 2 * kMargin, kNameY - kListY - 10),
                   Call<&OpenFileWindow::OnRowPicked>, FL_WHEN_CHANGED);
    m_list->format_char(0);
    m_list->OnDoubleClick = [this] { OnRowOpened(); };
    label(kNameY, "File name:");
    m_name =
        typed(new Fl_Input(kFieldX, kNameY, kFieldW, kRowH), Call<&OpenFileWindow::OnAccept>, FL_WHEN_ENTER_KEY_ALWAYS);
    label(kTypeY, "Files of type:");
    m_type =
        typed(new Fl_Choice(kFieldX, kTypeY, kFieldW, kRowH), Call<&OpenFileWindow::OnTypeChosen>, FL_WHEN_RELEASE);
    for (const FileFilter& f : m_filters) {
      // A menu entry's '/' would start a submenu, and '\\' escapes.
      std::string entry;
      for (char c : LabelText(rtl::FromUtf8(f.description))) {
        if (c == '/' || c == '\\') entry += '\\';
        entry += c;
      }
      m_type->add(entry.c_str());
    }
    if (!m_filters.empty()) m_type->value(0);
    const int buttonX = kW - kMargin - kButtonW;
    styled(new Fl_Button(buttonX, kNameY, kButtonW, kButtonH, "OK"))->callback(Call<&OpenFileWindow::OnAccept>, this);
    styled(new Fl_Button(buttonX, kTypeY, kButtonW, kButtonH, "Cancel"))
        ->callback(Call<&OpenFileWindow::OnCancel>, this);
    end();
    // Escape and the close box cancel.
    callback(Call<&OpenFileWindow::OnCancel>, this);
  }

  // Opens on the proposed file when it exists (in its folder, selected), else in the folder.
  void Start(const String& initialDir, const String& fileName) {
    if (!fileName.empty() && win::FileExists(fileName)) {
      const String full = win::GetFullPathName(fileName).value_or(fileName);
      Open(rtl::ExtractFilePath(full));
      m_name->value(rtl::ToUtf8(full).c_str());
      for (size_t i = 0; i < m_rows.size(); ++i)
        if (rtl::SameText(m_rows[i], full)) m_list->select(static_cast<int>(i) + 1);
      return;
    }
    Open(!initialDir.empty() && win::DirectoryExists(initialDir) ? initialDir : win::GetCurrentDirectory());
  }

  // The keys go to the name field, its text selected so that what is typed replaces it.
  void FocusName() {
    m_name->take_focus();
    m_name->position(m_name->size(), 0);
  }
  // Alt+F4, where no window manager takes it, is the close box.
  int handle(int event) override {
    if (event == FL_KEYBOARD && IsCloseKey()) {
      do_callback();
      return 1;
    }
    if (IsMinimisedEvent(*this, event)) minimised = true;
    return Fl_Double_Window::handle(event);
  }

  bool answered = false;
  bool minimised = false;  // by the window manager, to be undone
  String chosen;           // empty when cancelled

 private:
  // A widget's callback that runs a handler of the window.
  template <void (OpenFileWindow::*Handler)()>
  static void Call(Fl_Widget*, void* self) {
    (static_cast<OpenFileWindow*>(self)->*Handler)();
  }

  // Lists a folder: ".." (below a drive's root), its folders, and its files of the chosen type.
  void Open(const String& folder) {
    const auto full = win::GetFullPathName(folder);
    if (!full || !win::DirectoryExists(*full)) return;
    m_current = rtl::IncludeTrailingPathDelimiter(*full);
    m_folder->value(rtl::ToUtf8(m_current).c_str());
    m_list->clear();
    m_rows.clear();
    if (m_current.size() > 3) AddRow(u"..", rtl::ExtractFilePath(m_current.substr(0, m_current.size() - 1)));
    win::FolderListing listing(m_current);
    std::vector<win::FolderEntry> entries = listing.Opened() ? listing.ReadEntries() : std::vector<win::FolderEntry>{};
    for (const win::FolderEntry& e : entries)
      if (e.attributes & win::FILE_ATTRIBUTE_DIRECTORY) AddRow(e.name + u"\\", m_current + e.name + u"\\");
    const int type = m_type->value();
    for (const win::FolderEntry& e : entries) {
      if (e.attributes & win::FILE_ATTRIBUTE_DIRECTORY) continue;
      bool shown = type < 0 || type >= static_cast<int>(m_filters.size());
      for (const String& pattern : shown ? std::vector<String>{} : m_filters[static_cast<size_t>(type)].patterns)
        shown = shown || win::MatchesFilePattern(e.name, pattern);
      if (shown) AddRow(e.name, m_current + e.name);
    }
  }
  void AddRow(const String& text, const String& path) {
    m_rows.push_back(path);
    m_list->add(rtl::ToUtf8(text).c_str());
  }

  void OnFolderTyped() { Open(rtl::FromUtf8(m_folder->value())); }
  // The path of the selected row; empty when none is.
  String SelectedPath() const {
    const int row = m_list->value() - 1;
    return row < 0 || row >= static_cast<int>(m_rows.size()) ? String() : m_rows[static_cast<size_t>(row)];
  }
  // A file clicked is named in the name field.
  void OnRowPicked() {
    const String path = SelectedPath();
    if (!path.empty() && !win::DirectoryExists(path)) m_name->value(rtl::ToUtf8(path).c_str());
  }
  // A folder double-clicked opens, a file is accepted.
  void OnRowOpened() {
    const String path = SelectedPath();
    if (path.empty()) return;
    if (win::DirectoryExists(path)) {
      Open(path);
      return;
    }
    m_name->value(rtl::ToUtf8(path).c_str());
    OnAccept();
  }
  // The name field's file, taken from the folder looked in when it is no full path; a folder is
  // opened instead, and a name of nothing that exists is not taken.
  void OnAccept() {
    const String typed = rtl::FromUtf8(m_name->value());
    if (typed.empty()) return;
    const bool rooted = typed.size() > 1 && (typed[1] == u':' || typed[0] == u'\\');
    const auto full = win::GetFullPathName(rooted ? typed : m_current + typed);
    if (!full) return;
    if (win::DirectoryExists(*full)) {
      Open(*full);
      m_name->value("");
    } else if (win::FileExists(*full)) {
      chosen = *full;
      answered = true;
    }
  }
  void OnTypeChosen() { Open(m_current); }
  void OnCancel() { answered = true; }

  std::vector<FileFilter> m_filters;
  String m_current;
  std::vector<String> m_rows;  // the path of each row
  Fl_Input* m_folder = nullptr;
  FileListWidget* m_list = nullptr;
  Fl_Input* m_name = nullptr;
  Fl_Choice* m_type = nullptr;
};

}  // namespace

bool ShowOpenFile(forms::TApplication& application, const String& title, const String& filter, const String& initialDir,
                  String& fileName) {
  OpenFileWindow window(title, filter);
  window.Start(initialDir, fileName);
  window.position((Fl::w() - window.w()) / 2, (Fl::h() - window.h()) / 2);
  Fl_Window* before = FocusedWindow();
  window.set_modal();
  window.show();
  MarkAsDialog(window, true);
  ActivateWithoutManager(window);
  window.FocusName();
  while (!window.answered && !application.Terminated()) {
    application.HandleMessage();
    if (std::exchange(window.minimised, false)) window.show();
  }
  HandBackFocus(window, before);
  window.hide();
  if (window.chosen.empty()) return false;
  fileName = window.chosen;
  return true;
}

}  // namespace gui
