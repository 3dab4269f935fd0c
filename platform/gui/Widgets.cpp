/*
 * Draws the custom FLTK widgets behind the form library's controls: label text with `@` escaped,
 * ellipsized labels, group boxes, bevels, a playing animation, a tab strip with its frame, a list
 * view header, row lists and a check list. The tab strip and tab frame both paint through
 * DrawTabFrame, so the strip's frame edge lines up with the page below it. CheckListWidget builds
 * on RowListWidget's row drawing and clicks, and adds a box in front of each row. Text is measured
 * in FLTK's current font, so callers of Ellipsized and fl_width set the font first.
 */
#include "platform/gui/Widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/rtl/Strings.h"

namespace gui {

// Carriage returns are dropped so "\r\n" gives one line break, and each '@' is doubled because an
// FLTK label reads '@' as a symbol escape: "a@b" becomes "a@@b".
std::string LabelText(const forms::String& caption) {
  std::string out;
  for (char c : rtl::ToUtf8(caption)) {
    if (c == '\r') continue;
    if (c == '@') out += '@';
    out += c;
  }
  return out;
}

// ---- group box --------------------------------------------------------------------------

GroupBoxWidget::GroupBoxWidget(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  box(FL_NO_BOX);
  align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  resizable(nullptr);
}

namespace {

// A line cut at a character boundary so that it and "..." fit the width (in the current font).
std::string Ellipsized(const std::string& line, int width) {
  if (fl_width(line.c_str()) <= width) return line;
  std::string cut = line;
  while (!cut.empty()) {
    // Back to the start of the last UTF-8 character.
    size_t last = cut.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80) --last;
    cut.resize(last);
    if (fl_width((cut + "...").c_str()) <= width) break;
  }
  return cut + "...";
}

}  // namespace

void LabelWidget::draw() {
  draw_box();
  const char* text = label();
  // Wrapping labels and labels without Ellipsis are drawn by FLTK unchanged; the ellipsis only
  // applies to labels that don't wrap.
  if (!text || !Ellipsis || (align() & FL_ALIGN_WRAP)) {
    draw_label(x(), y(), w(), h(), align());
    return;
  }
  fl_font(labelfont(), labelsize());
  std::string shown, line;
  bool cut = false;
  // The loop runs up to and including the terminating NUL, so the last line is fitted too; each
  // line is cut to w() on its own.
  for (const char* c = text;; ++c) {
    if (*c && *c != '\n') {
      line += *c;
      continue;
    }
    const std::string fitted = Ellipsized(line, w());
    cut = cut || fitted != line;
    shown += fitted;
    if (!*c) break;
    shown += '\n';
    line.clear();
  }
  // When no line was cut, the stored label is drawn as usual, so uncut text looks exactly as FLTK
  // draws it.
  if (!cut) {
    draw_label(x(), y(), w(), h(), align());
    return;
  }
  // The cut text drawn as the label would be (setting the label would ask for another drawing).
  Fl_Label cutLabel{};
  // Points into `shown`, which lives until the end of this function, past the draw call.
  cutLabel.value = shown.c_str();
  cutLabel.font = labelfont();
  cutLabel.size = labelsize();
  cutLabel.color = active_r() ? labelcolor() : fl_inactive(labelcolor());
  cutLabel.align_ = align();
  cutLabel.type = labeltype();
  cutLabel.draw(x(), y(), w(), h(), align());
}

void GroupBoxWidget::draw() {
  // Background, frame and caption are repainted only on damage other than child damage; the
  // children always repaint themselves.
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_push_clip(x(), y(), w(), h());
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    int half = labelsize() / 2;
    // The frame starts half a label height down, so the caption sits across its top edge.
    fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + half, w(), h() - half, color());
    if (label() && *label()) {
      fl_font(labelfont(), labelsize());
      int lw = 0, lh = 0;
      fl_measure(label(), lw, lh);
      fl_color(color());
      // A background-coloured strip erases the frame line behind the caption, 2 pixels either side
      // of the text drawn at x+8.
      fl_rectf(x() + 6, y(), lw + 4, labelsize() + 2);
      fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
      fl_draw(label(), x() + 8, y(), lw, labelsize() + 2, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    fl_pop_clip();
  }
  draw_children();
}

// ---- bevel ------------------------------------------------------------------------------

void BevelWidget::draw() {
  Fl_Color dark = FL_DARK3, light = FL_LIGHT3;
  // A line is a dark pixel row over a light one (or left of it); raised swaps the two colours.
  if (Style == forms::bsRaised) std::swap(dark, light);
  int l = x(), t = y(), r = x() + w() - 1, b = y() + h() - 1;
  auto hline = [&](int yy) {
    fl_color(dark);
    fl_line(l, yy, r, yy);
    fl_color(light);
    fl_line(l, yy + 1, r, yy + 1);
  };
  auto vline = [&](int xx) {
    fl_color(dark);
    fl_line(xx, t, xx, b);
    fl_color(light);
    fl_line(xx + 1, t, xx + 1, b);
  };
  switch (Shape) {
    case forms::bsBox:
      fl_draw_box(Style == forms::bsRaised ? FL_THIN_UP_FRAME : FL_THIN_DOWN_FRAME, l, t, w(), h(), color());
      break;
    case forms::bsFrame: fl_draw_box(FL_ENGRAVED_FRAME, l, t, w(), h(), color()); break;
    case forms::bsTopLine: hline(t); break;
    // The bottom and right lines start one pixel in, so both pixels of the two-pixel line stay
    // inside the widget.
    case forms::bsBottomLine: hline(b - 1); break;
    case forms::bsLeftLine: vline(l); break;
    case forms::bsRightLine: vline(r - 1); break;
    case forms::bsSpacer: break;
  }
}

// ---- animation --------------------------------------------------------------------------

AnimateWidget::~AnimateWidget() {
  // Removing the timeout keeps Tick from running on a deleted widget.
  Fl::remove_timeout(Tick, this);
}

void AnimateWidget::SetPlaying(bool playing) {
  // Returning on no change keeps a second timeout from being added while one is already running.
  if (playing == m_playing) return;
  m_playing = playing;
  if (playing)
    Fl::add_timeout(0.1, Tick, this);
  else
    Fl::remove_timeout(Tick, this);
  redraw();
}

void AnimateWidget::Tick(void* self) {
  auto* widget = static_cast<AnimateWidget*>(self);
  // Sixteen frames at 0.1 s each: the sheet crosses in about 1.6 s, then jumps back from frame 15
  // to 0.
  widget->m_frame = (widget->m_frame + 1) % 16;
  widget->redraw();
  Fl::repeat_timeout(0.1, Tick, self);
}

void AnimateWidget::draw() {
  fl_color(parent() ? parent()->color() : color());
  fl_rectf(x(), y(), w(), h());
  if (!m_playing) return;
  // Two folders, the second one on the right, and a sheet on an arc between them.
  int folderW = 36, folderH = 26;
  int top = y() + h() - folderH - 6;
  auto folder = [&](int left) {
    fl_color(fl_rgb_color(0xE8, 0xC8, 0x5A));
    fl_rectf(left, top, folderW, folderH);
    fl_rectf(left, top - 4, folderW / 2, 4);
    fl_color(FL_DARK3);
    fl_rect(left, top, folderW, folderH);
  };
  int from = x() + 10, to = x() + w() - 10 - folderW;
  folder(from);
  folder(to);
  // t runs from 0 to 1. The arc 4t(1-t) peaks at 1 when t = 0.5, lifting the sheet by
  // h()-folderH-16; for h() = 60 that is 18 pixels.
  double t = m_frame / 15.0;
  // The 12-pixel-wide sheet is centred by the -6, and moves from the middle of the left folder
  // towards the middle of the right one.
  int sheetX = from + folderW / 2 + static_cast<int>((to - from) * t) - 6;
  int arc = static_cast<int>((h() - folderH - 16) * 4 * t * (1 - t));
  int sheetY = top - 6 - arc;
  fl_color(FL_WHITE);
  fl_rectf(sheetX, sheetY, 12, 15);
  fl_color(FL_DARK3);
  fl_rect(sheetX, sheetY, 12, 15);
  for (int line = 0; line < 3; ++line) fl_line(sheetX + 2, sheetY + 4 + line * 3, sheetX + 9, sheetY + 4 + line * 3);
}

// ---- tab strip --------------------------------------------------------------------------

std::vector<int> TabStripWidget::Edges() {
  fl_font(labelfont(), labelsize());
  // Returns one more edge than there are tabs: each tab's left border, then the last one's right.
  // The first edge is 2 pixels in, and each tab adds its label width plus 12; tabs 7 and 14 pixels
  // wide at x()=0 give {2, 21, 47}.
  std::vector<int> edges{x() + 2};
  for (const std::string& tab : Tabs) edges.push_back(edges.back() + static_cast<int>(fl_width(tab.c_str())) + 12);
  return edges;
}

int TabStripWidget::TabAt(int ex, int ey) {
  // Only the top kTabHeight rows of the strip can hit a tab.
  if (ey < y() || ey >= y() + kTabHeight) return -1;
  std::vector<int> edges = Edges();
  for (size_t i = 0; i + 1 < edges.size(); ++i)
    if (ex >= edges[i] && ex < edges[i + 1]) return static_cast<int>(i);
  return -1;
}

int TabStripWidget::handle(int event) {
  if (event == FL_PUSH) {
    int tab = TabAt(Fl::event_x(), Fl::event_y());
    if (tab < 0) return 0;
    // A click on the selected tab is still taken, but OnPick is not called.
    if (tab != Selected && OnPick) OnPick(tab);
    return 1;
  }
  if (event == FL_FOCUS || event == FL_UNFOCUS) {
    redraw();
    return 1;
  }
  // The arrows that the form leaves (Up and Down) move the focus nowhere, as on a tab control.
  if (event == FL_KEYBOARD) {
    const int key = Fl::event_key();
    return key == FL_Up || key == FL_Down || key == FL_Left || key == FL_Right ? 1 : 0;
  }
  return Fl_Widget::handle(event);
}

namespace {

// The row above a tab control's frame, and the frame, as the control draws them (the strip shows
// the frame's top edge only).
void DrawTabFrame(const Fl_Widget& control, int x, int y, int w, int h) {
  fl_color(control.parent() ? control.parent()->color() : control.color());
  fl_rectf(x, y, w, TabStripWidget::kTabHeight);
  fl_draw_box(FL_UP_BOX, x, y + TabStripWidget::kTabHeight, w, std::max(h - TabStripWidget::kTabHeight, 0),
              control.color());
}

}  // namespace

void TabStripWidget::draw() {
  // The background uses the parent control's colours. The frame is given the height down to the
  // parent's bottom, then clipped to the strip, so only its top edge shows here.
  const Fl_Widget& control = parent() ? *static_cast<Fl_Widget*>(parent()) : *this;
  fl_push_clip(x(), y(), w(), h());
  DrawTabFrame(control, x(), y(), w(), control.y() + control.h() - y());
  std::vector<int> edges = Edges();
  fl_font(labelfont(), labelsize());
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    bool selected = static_cast<int>(i) == Selected;
    // The selected tab is widened 2 pixels each side, starts 2 higher and reaches 2 below the
    // strip, covering the frame's top edge so that it joins the page.
    int left = edges[i] - (selected ? 2 : 0), right = edges[i + 1] + (selected ? 2 : 0);
    int top = y() + (selected ? 0 : 2);
    fl_color(color());
    fl_rectf(left, top, right - left, y() + kTabHeight - top + (selected ? 2 : 0));
    fl_color(FL_LIGHT3);
    fl_line(left, y() + kTabHeight, left, top, right - 2, top);
    fl_color(FL_DARK3);
    fl_line(right - 1, top + 1, right - 1, y() + kTabHeight);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(Tabs[i].c_str(), left, top, right - left, kTabHeight - 2, FL_ALIGN_CENTER);
    if (selected && Fl::focus() == this && Fl::visible_focus())
      draw_focus(FL_NO_BOX, left + 3, top + 3, right - left - 6, kTabHeight - 6);
  }
  fl_pop_clip();
}

TabFrameWidget::TabFrameWidget(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  box(FL_UP_BOX);
  resizable(nullptr);
}

void TabFrameWidget::draw() {
  // The same painter as the strip, so that the page and the strip's frame edge match.
  if (damage() & ~FL_DAMAGE_CHILD) DrawTabFrame(*this, x(), y(), w(), h());
  draw_children();
}

// ---- list view header -------------------------------------------------------------------

void ListHeaderWidget::draw() {
  fl_font(labelfont(), labelsize());
  int left = x();
  for (const auto& [caption, width] : Columns) {
    // Columns are cut at the header's right edge; once one starts beyond it, the loop stops.
    int cw = std::min(width, x() + w() - left);
    if (cw <= 0) break;
    fl_draw_box(FL_THIN_UP_BOX, left, y(), cw, h(), color());
    fl_color(labelcolor());
    // The caption is clipped 4 pixels in from each side, so a long caption never runs into the
    // next column.
    fl_push_clip(left + 4, y(), cw - 8, h());
    fl_draw(caption.c_str(), left + 4, y(), cw - 8, h(), FL_ALIGN_LEFT);
    fl_pop_clip();
    left += width;
  }
  // An empty box fills whatever width the columns leave on the right.
  if (left < x() + w()) fl_draw_box(FL_THIN_UP_BOX, left, y(), x() + w() - left, h(), color());
}

// ---- lists ------------------------------------------------------------------------------

bool RowListWidget::RowBox(int line, int& x, int& y, int& w, int& h) const {
  int bx, by, bw, bh;
  bbox(bx, by, bw, bh);
  // Row tops are summed from the first item, shifted up by the vertical scroll position; `line` is
  // 1-based. The result tells whether any part of the row is visible, and is false when `line` is
  // past the last row.
  int top = by - static_cast<int>(position());
  int at = 1;
  for (void* item = item_first(); item; item = item_next(item), ++at) {
    const int height = item_height(item);
    if (at == line) {
      x = bx;
      y = top;
      w = bw;
      h = height;
      return top + height > by && top < by + bh;
    }
    top += height;
  }
  return false;
}

int RowListWidget::FirstRowHeight() const {
  void* first = item_first();
  return first ? item_height(first) : 0;
}

void RowListWidget::draw() {
  Fl_Hold_Browser::draw();
  // With the focus but no selection, the base class draws no focus mark, so a focus box is drawn
  // around the top visible row instead.
  if (Fl::focus() != this || !Fl::visible_focus() || value() > 0 || size() == 0) return;
  int bx, by, bw, bh;
  bbox(bx, by, bw, bh);
  void* first = top();
  if (!first) return;
  fl_push_clip(bx, by, bw, bh);
  draw_focus(FL_NO_BOX, bx, by, bw, item_height(first));
  fl_pop_clip();
}

void RowListWidget::item_draw(void* item, int x, int y, int w, int h) const {
  Fl_Hold_Browser::item_draw(item, x, y - 1, w, h);
}

// ---- check list -------------------------------------------------------------------------

int CheckListWidget::BoxSide() const {
  // Never smaller than 9 pixels, even for tiny text.
  return std::max(static_cast<int>(textsize()), 9);
}

int CheckListWidget::item_width(void* item) const {
  // The box and its 4-pixel gap count in the row width, so horizontal scrolling reaches the end of
  // the text.
  return BoxSide() + 4 + RowListWidget::item_width(item);
}

void CheckListWidget::item_draw(void* item, int x, int y, int w, int h) const {
  const int side = BoxSide();
  // lineno is 1-based while Marks is 0-based; rows beyond Marks are drawn unticked.
  const int row = lineno(item) - 1;
  const int top = y + (h - side) / 2;
  fl_draw_box(FL_DOWN_BOX, x + 1, top, side, side, FL_BACKGROUND2_COLOR);
  if (row >= 0 && static_cast<size_t>(row) < Marks.size() && Marks[static_cast<size_t>(row)]) {
    // The tick, as a check button draws it.
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    // Three strokes, each one pixel higher than the last, thicken the tick. With side 12, arm = 2.
    const int left = x + 1 + 3, bottom = top + side - 4, arm = (side - 6) / 3;
    for (int i = 0; i < 3; ++i) {
      fl_line(left, bottom - arm - i, left + arm, bottom - i);
      fl_line(left + arm, bottom - i, left + side - 7, bottom - (side - 7) + arm - i);
    }
  }
  RowListWidget::item_draw(item, x + side + 4, y, std::max(w - side - 4, 0), h);
}

int CheckListWidget::handle(int event) {
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
    int bx, by, bw, bh;
    bbox(bx, by, bw, bh);
    void* item = Fl::event_inside(bx, by, bw, bh) ? find_item(Fl::event_y()) : nullptr;
    const int row = item ? lineno(item) - 1 : -1;
    // A hit on the box is tested against the box's right edge plus 3, shifted by the horizontal
    // scroll.
    const bool onBox = row >= 0 && Fl::event_x() < bx - hposition() + BoxSide() + 3;
    // The row is selected first (its click runs), then its mark toggles; either may close the
    // window, which deletes the widget.
    Fl_Widget_Tracker alive(this);
    const int used = RowListWidget::handle(event);
    if (onBox && alive.exists() && OnToggle) OnToggle(row);
    return used;
  }
  // Space toggles the selected row. With no selection, it goes to the base class.
  if (event == FL_KEYBOARD && Fl::event_key() == ' ' && value() > 0) {
    if (OnToggle) OnToggle(value() - 1);
    return 1;
  }
  return RowListWidget::handle(event);
}

}  // namespace gui
