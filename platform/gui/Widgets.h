// The widgets that FLTK has no match for: a group box with its caption on the frame, a bevel,
// the file-copy animation, the tab strip of tab and page controls, a list view's column header,
// and a list with a check box on each row.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/ExtCtrls.h"

namespace gui {

// A caption as FLTK draws it: no carriage returns, and '@' (which would start a symbol) doubled.
// '&' underlines the next letter in both libraries.
std::string LabelText(const forms::String& caption);

// A label's text drawn from its very edge, as the forms place it (FLTK's own label drawing keeps a
// left- or right-aligned text 3 pixels in). With Ellipsis, a line of an unwrapped text that is
// wider than the box is cut, ending with "...".
class LabelWidget : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  bool Ellipsis = false;
  void draw() override;
};

// A frame with the caption (the widget's label) cut into its top line; children inside.
class GroupBoxWidget : public Fl_Group {
 public:
  GroupBoxWidget(int x, int y, int w, int h);
  void draw() override;
};

class BevelWidget : public Fl_Widget {
 public:
  BevelWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  forms::TBevelShape Shape = forms::bsBox;
  forms::TBevelStyle Style = forms::bsLowered;
  void draw() override;
};

// Pages flying from one folder to another while playing; blank while stopped.
class AnimateWidget : public Fl_Widget {
 public:
  AnimateWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  ~AnimateWidget() override;
  void SetPlaying(bool playing);
  bool Playing() const { return m_playing; }
  void draw() override;

 private:
  static void Tick(void* self);
  bool m_playing = false;
  int m_frame = 0;
};

// A row of tabs along the top of a tab or page control, with the top edge of the control's frame
// below them (the selected tab stands open into the frame); a click on a tab calls OnPick with its
// index (the selection changes only when the program says so). It takes the keyboard focus for its
// control (the keys go to the form), and shows it as a dotted frame inside the selected tab. It covers the row only, so
// that drawing it again draws nothing over the page below.
class TabStripWidget : public Fl_Widget {
 public:
  TabStripWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  std::vector<std::string> Tabs;
  int Selected = -1;
  std::function<void(int)> OnPick;
  static constexpr int kTabHeight = 20;
  // The strip's height: the tabs and the frame's top edge under them.
  static constexpr int kHeight = kTabHeight + 2;
  int handle(int event) override;
  void draw() override;

 private:
  int TabAt(int x, int y);
  std::vector<int> Edges();
};

// A tab or page control: a raised frame below the row of tabs (its first child, a
// TabStripWidget), and the controls or the page inside. A page that comes or goes draws the frame
// again (the group has a box), and so does the whole control.
class TabFrameWidget : public Fl_Group {
 public:
  TabFrameWidget(int x, int y, int w, int h);
  void draw() override;
};

// The column captions of a list view in report style.
class ListHeaderWidget : public Fl_Widget {
 public:
  ListHeaderWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  std::vector<std::pair<std::string, int>> Columns;  // caption, width
  static constexpr int kHeight = 18;
  void draw() override;
};

// The rows of a list box or a list view. Each row's text stands a pixel higher than FLTK puts it,
// so that the focus frame, drawn on the edges of the selected row, leaves the text's underscores
// (at the row's last pixel line) in sight.
class RowListWidget : public Fl_Hold_Browser {
 public:
  RowListWidget(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}
  // The box of a row (from 1) where it is drawn now, in the window's coordinates; false when the
  // row is out of sight.
  bool RowBox(int line, int& x, int& y, int& w, int& h) const;
  // The height of the first row (0 without rows).
  int FirstRowHeight() const;
  // With the focus and no row selected, the focus frame stands on the first row in sight (where
  // the first key will select).
  void draw() override;

 protected:
  void item_draw(void* item, int x, int y, int w, int h) const override;
};

// A list of rows with a check box at the start of each: a click on a row selects it (the
// browser's callback, as a list box's), a click on its check box selects it and then calls
// OnToggle with its index, and so does Space on the selected row. The marks change only when
// the program says so.
class CheckListWidget : public RowListWidget {
 public:
  CheckListWidget(int x, int y, int w, int h) : RowListWidget(x, y, w, h) {}
  std::vector<bool> Marks;
  std::function<void(int)> OnToggle;
  int handle(int event) override;

 protected:
  int item_width(void* item) const override;
  void item_draw(void* item, int x, int y, int w, int h) const override;

 private:
  int BoxSide() const;
};

}  // namespace gui
