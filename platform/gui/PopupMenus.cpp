#include "platform/gui/PopupMenus.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Menu_Window.H>

#include <algorithm>

#include "platform/gui/Widgets.h"

namespace gui {

forms::TMenuItem* ShowPopupMenu(forms::TPopupMenu& menu, int screenX, int screenY) {
  // The items shown, with their labels kept while the menu is open.
  std::vector<forms::TMenuItem*> shown;
  for (int i = 0; i < menu.Count(); ++i)
    if (menu.Items(i)->Visible) shown.push_back(menu.Items(i));
  std::vector<std::string> labels;
  labels.reserve(shown.size());
  const TFontChoice font = MapFont(forms::TFont{});
  std::vector<Fl_Menu_Item> items;
  for (forms::TMenuItem* entry : shown) {
    if (entry->IsLine()) {
      if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
      continue;
    }
    Fl_Menu_Item item{};
    item.text = labels.emplace_back(LabelText(entry->Caption)).c_str();
    item.user_data_ = entry;
    item.labelfont_ = font.Face;
    item.labelsize_ = font.Size;
    if (!entry->Enabled) item.flags |= FL_MENU_INACTIVE;
    if (entry->Checked) item.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
    items.push_back(item);
  }
  if (items.empty()) return nullptr;
  items.push_back(Fl_Menu_Item{});
  // The menu's handlers may take the menu away while it is open: it is not touched after the pick.
  // popup() places the menu in the coordinates of the window that the event came to.
  const Fl_Menu_Item* picked = items.front().popup(screenX - (Fl::event_x_root() - Fl::event_x()),
                                                   screenY - (Fl::event_y_root() - Fl::event_y()));
  return picked ? static_cast<forms::TMenuItem*>(picked->user_data()) : nullptr;
}

int DropDownTop(int boxY, int boxHeight, int height, int screenHeight) {
  const int below = screenHeight - (boxY + boxHeight), above = boxY;
  if (height <= below || below >= above) return boxY + boxHeight;
  return std::max(boxY - height, 0);
}

namespace {

// The dropped-down list: a window that the window manager leaves alone, holding the rows.
class DropDownWindow : public Fl_Menu_Window {
 public:
  DropDownWindow(int x, int y, int w, int h, int rows) : Fl_Menu_Window(x, y, w, h), m_rows(rows) {}
  RowListWidget* List = nullptr;
  int Picked = -1;
  bool Done = false;
  int handle(int event) override;

 private:
  int m_rows;
};

int DropDownWindow::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // A click outside the list leaves it.
      if (!Fl::event_inside(0, 0, w(), h())) {
        Done = true;
        return 1;
      }
      break;
    case FL_RELEASE:
      // A click on a row (not on the scroll bar) picks it.
      if (Fl::event_inside(List->x(), List->y(), List->w() - Fl::scrollbar_size(), List->h()) && List->value() > 0) {
        Fl_Menu_Window::handle(event);
        Picked = List->value() - 1;
        Done = true;
        return 1;
      }
      break;
    case FL_KEYBOARD: {
      const int key = Fl::event_key();
      const bool alt = Fl::event_state(FL_ALT) != 0;
      if (key == FL_Escape || key == FL_F + 4 || (alt && key == FL_Up)) {
        Done = true;
        return 1;
      }
      if (key == FL_Enter || key == FL_KP_Enter) {
        Picked = List->value() - 1;
        Done = true;
        return 1;
      }
      forms::WORD vk = 0;
      switch (key) {
        case FL_Up: vk = forms::VK_UP; break;
        case FL_Down: vk = forms::VK_DOWN; break;
        case FL_Home: vk = forms::VK_HOME; break;
        case FL_End: vk = forms::VK_END; break;
        case FL_Page_Up: vk = forms::VK_PRIOR; break;
        case FL_Page_Down: vk = forms::VK_NEXT; break;
        default: return 1;  // the other keys go nowhere while the list is down
      }
      const int target =
          forms::MovedSelection(vk, List->value() - 1, List->size(), forms::VK_UP, forms::VK_DOWN, m_rows - 1);
      if (target != forms::kNoMove) {
        List->value(target + 1);
        List->make_visible(target + 1);
      }
      return 1;
    }
    default: break;
  }
  return Fl_Menu_Window::handle(event);
}

}  // namespace

int ShowDropDownList(const std::vector<std::string>& entries, int current, int rows, const TFontChoice& font, int boxX,
                     int boxY, int boxWidth, int boxHeight) {
  if (entries.empty()) return -1;
  const int count = static_cast<int>(entries.size());
  int shown = std::clamp(rows, 1, count);
  DropDownWindow window(0, 0, std::max(boxWidth, 20), 10, shown);
  window.List = new RowListWidget(0, 0, window.w(), window.h());
  RowListWidget& list = *window.List;
  list.box(FL_BORDER_BOX);
  list.format_char(0);
  list.textfont(font.Face);
  list.textsize(font.Size);
  list.has_scrollbar(Fl_Browser_::VERTICAL);
  for (const std::string& entry : entries) list.add(entry.c_str());
  window.end();
  // As many rows as are asked for and fit on the screen, above or under the box.
  const int rowHeight = std::max(list.FirstRowHeight(), 1);
  const int room = std::max(Fl::h() - (boxY + boxHeight), boxY) - 2;
  shown = std::clamp(std::min(shown, room / rowHeight), 1, count);
  const int height = shown * rowHeight + 2;
  const int x = std::clamp(boxX, 0, std::max(Fl::w() - window.w(), 0));
  window.resize(x, DropDownTop(boxY, boxHeight, height, Fl::h()), window.w(), height);
  list.resize(0, 0, window.w(), height);
  if (current >= 0 && current < count) {
    list.value(current + 1);
    list.middleline(current + 1);
  }
  // A window that the window manager leaves alone, as a menu's.
  window.clear_border();
  window.set_override();
  window.show();
  Fl::grab(&window);
  while (!window.Done && window.shown()) Fl::wait();
  Fl::grab(nullptr);
  window.hide();
  return window.Picked >= 0 && window.Picked < count ? window.Picked : -1;
}

}  // namespace gui
