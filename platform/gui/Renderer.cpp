#include "platform/gui/Renderer.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"
#include "platform/gui/ComboBoxWidget.h"
#include "platform/gui/Display.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/PopupMenus.h"
#include "platform/gui/ScreenDialogs.h"
#include "platform/gui/Widgets.h"
#include "platform/gui/WindowStacking.h"
#include "platform/rtl/Strings.h"

namespace gui {

using forms::String;
using forms::TControl;

namespace {

TScreenRenderer* g_renderer = nullptr;

enum class Kind {
  Label,
  Button,
  CheckBox,
  RadioButton,
  Edit,
  Memo,
  Choice,       // a combo box that takes no typing
  InputChoice,  // a combo box with an edit
  ListBox,
  CheckListBox,
  ListView,
  GroupBox,
  TabControl,
  PageControl,
  TabSheet,
  Bevel,
  Animate,
  Panel,  // any other control that holds controls
  Other,
};

Kind KindOf(TControl& c) {
  if (dynamic_cast<forms::TButton*>(&c)) return Kind::Button;
  if (dynamic_cast<forms::TCheckBox*>(&c)) return Kind::CheckBox;
  if (dynamic_cast<forms::TRadioButton*>(&c)) return Kind::RadioButton;
  if (dynamic_cast<forms::TEdit*>(&c)) return Kind::Edit;
  if (dynamic_cast<forms::TMemo*>(&c)) return Kind::Memo;
  if (auto* combo = dynamic_cast<forms::TComboBox*>(&c))
    return combo->Style == forms::csDropDownList ? Kind::Choice : Kind::InputChoice;
  if (dynamic_cast<forms::TCheckListBox*>(&c)) return Kind::CheckListBox;
  if (dynamic_cast<forms::TListBox*>(&c)) return Kind::ListBox;
  if (dynamic_cast<forms::TListView*>(&c)) return Kind::ListView;
  if (dynamic_cast<forms::TGroupBox*>(&c)) return Kind::GroupBox;
  if (dynamic_cast<forms::TTabControl*>(&c)) return Kind::TabControl;
  if (dynamic_cast<forms::TPageControl*>(&c)) return Kind::PageControl;
  if (dynamic_cast<forms::TTabSheet*>(&c)) return Kind::TabSheet;
  if (dynamic_cast<forms::TBevel*>(&c)) return Kind::Bevel;
  if (dynamic_cast<forms::TAnimate*>(&c)) return Kind::Animate;
  if (dynamic_cast<forms::TLabel*>(&c) || dynamic_cast<forms::TStaticText*>(&c)) return Kind::Label;
  if (dynamic_cast<forms::TWinControl*>(&c)) return Kind::Panel;
  return Kind::Other;
}

bool HoldsControls(Kind kind) {
  return kind == Kind::GroupBox || kind == Kind::TabControl || kind == Kind::PageControl || kind == Kind::TabSheet ||
         kind == Kind::Panel;
}

// Plain text for inputs and list rows: no interpretation at all.
std::string PlainText(const String& text) {
  return rtl::ToUtf8(text);
}

// A memo's text as its input shows it: lines with "\n", no line break after the last line.
std::string MemoText(const String& text) {
  std::string out;
  for (char c : rtl::ToUtf8(text))
    if (c != '\r') out += c;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<std::string> Strings(const rtl::TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(PlainText(list[i]));
  return out;
}

// The children of a control in the order FLTK gets them: the ones that take no focus (labels,
// bevels) first, then the others in their tab order, which FLTK's Tab key follows.
std::vector<TControl*> Children(forms::TWinControl& parent) {
  std::vector<TControl*> children;
  for (int i = 0; i < parent.ControlCount(); ++i) children.push_back(parent.Controls(i));
  std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
    auto key = [](TControl* c) {
      auto* windowed = dynamic_cast<forms::TWinControl*>(c);
      return windowed ? windowed->TabOrder : -1;
    };
    return key(a) < key(b);
  });
  return children;
}

struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};

// The size of a form's window: its client size, else its outer size.
Box ClientSize(const forms::TCustomForm& form) {
  return Box{0, 0, form.ClientWidth > 0 ? form.ClientWidth : std::max(form.Width, 1),
             form.ClientHeight > 0 ? form.ClientHeight : std::max(form.Height, 1)};
}

// Where a page control puts its sheets, inside its tabs and frame.
Box SheetBox(const Box& pages) {
  int top = TabStripWidget::kTabHeight + 4;
  return Box{pages.x + 4, pages.y + top, std::max(pages.w - 8, 0), std::max(pages.h - top - 4, 0)};
}

forms::WORD VirtualKey(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<forms::WORD>(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return static_cast<forms::WORD>(key);
  if (key > FL_F && key <= FL_F + 12) return static_cast<forms::WORD>(0x70 + key - FL_F - 1);
  switch (key) {
    case FL_Enter:
    case FL_KP_Enter: return forms::VK_RETURN;
    case FL_Escape: return forms::VK_ESCAPE;
    case FL_Tab: return 0x09;
    case FL_BackSpace: return 0x08;
    case ' ': return 0x20;
    case FL_Page_Up: return 0x21;
    case FL_Page_Down: return 0x22;
    case FL_End: return 0x23;
    case FL_Home: return 0x24;
    case FL_Left: return 0x25;
    case FL_Up: return 0x26;
    case FL_Right: return 0x27;
    case FL_Down: return 0x28;
    case FL_Insert: return 0x2D;
    case FL_Delete: return 0x2E;
    case FL_Menu: return forms::VK_APPS;
    default: return 0;
  }
}

forms::TShiftState ShiftState() {
  unsigned flags = 0;
  if (Fl::event_state(FL_SHIFT)) flags |= forms::ssShift;
  if (Fl::event_state(FL_CTRL)) flags |= forms::ssCtrl;
  if (Fl::event_state(FL_ALT)) flags |= forms::ssAlt;
  return forms::TShiftState(flags);
}

// The events by which a person acts on a window.
bool IsInput(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_CLOSE:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE: return true;
    default: return false;
  }
}

// The forms that stand as owner windows above a form, nearest first: its owner when that is a
// form, else the main form (the owner window of every other top-level form).
std::vector<const forms::TCustomForm*> OwnerChain(const forms::TCustomForm& form, const forms::TCustomForm* mainForm) {
  std::vector<const forms::TCustomForm*> chain;
  const forms::TCustomForm* at = &form;
  for (;;) {
    const auto* owner = dynamic_cast<const forms::TCustomForm*>(at->Owner());
    if (!owner) owner = mainForm;
    if (!owner || owner == &form || std::find(chain.begin(), chain.end(), owner) != chain.end()) break;
    chain.push_back(owner);
    at = owner;
  }
  return chain;
}

// Menu entries that FLTK shows, in the font they are drawn in, and a list of the labels they
// point at.
struct MenuEntries {
  std::vector<std::string> labels;
  std::vector<Fl_Menu_Item> items;
  TFontChoice font{FL_HELVETICA, 0};
  void Set(const std::vector<std::string>& texts, const TFontChoice& itemFont) {
    font = itemFont;
    labels.clear();
    for (const std::string& text : texts) {
      std::string label;
      for (char c : text) {
        if (c == '@' || c == '&') label += c;
        label += c;
      }
      labels.push_back(label);
    }
    items.assign(labels.size() + 1, Fl_Menu_Item{});
    for (size_t i = 0; i < labels.size(); ++i) {
      items[i].text = labels[i].c_str();
      items[i].labelfont_ = font.Face;
      items[i].labelsize_ = font.Size;
    }
  }
};

}  // namespace

// ---- the views --------------------------------------------------------------------------

struct TScreenRenderer::ControlView {
  TScreenRenderer* renderer;
  FormView* form;
  TControl* control;
  Kind kind;
  Fl_Widget* widget = nullptr;
  Fl_Widget* inner = nullptr;   // the browser of a list view, the tab strip of a tab or page control
  Fl_Widget* header = nullptr;  // the column header of a list view
  std::string label;
  String text;  // the control's text as last shown or typed, so that a change from code shows
  bool textShown = false;
  std::vector<std::string> items;
  MenuEntries menu;
  std::vector<int> columnWidths;
  std::vector<int> pageOfTab;  // a page control's page index for each tab shown
};

class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(TScreenRenderer::FormView& view, int w, int h) : Fl_Double_Window(w, h), View(view) {}
  TScreenRenderer::FormView& View;
};

struct TScreenRenderer::FormView {
  forms::TCustomForm* form;
  FormWindow* window = nullptr;
  std::vector<std::unique_ptr<ControlView>> controls;
  std::unordered_map<const TControl*, ControlView*> byControl;
  std::vector<const void*> shape;  // the controls and their parents when the widgets were made
  std::string title;
  Box size{};            // the size the window was last given
  bool blocked = false;  // a modal form keeps the person from it
  // The form's requests to come to the front, as last served.
  unsigned frontRequests = 0;
  // The owner window last named to the window manager.
  const Fl_Window* owner = nullptr;
  // The control whose widget was last given the focus, or was found with it when a key came.
  const forms::TWinControl* focused = nullptr;
  // The window manager minimised the window.
  bool minimised = false;
  // The forms that stood as its owners when it was last shown, nearest first; kept because the
  // form may be freed before its window goes.
  std::vector<const forms::TCustomForm*> owners;
};

namespace {

using ControlView = TScreenRenderer::ControlView;
using FormView = TScreenRenderer::FormView;

void ShapeOf(forms::TWinControl& parent, std::vector<const void*>& shape) {
  for (TControl* c : Children(parent)) {
    shape.push_back(c);
    shape.push_back(&parent);
    shape.push_back(reinterpret_cast<const void*>(static_cast<intptr_t>(KindOf(*c))));
    if (auto* holder = dynamic_cast<forms::TWinControl*>(c); holder && HoldsControls(KindOf(*c)))
      ShapeOf(*holder, shape);
  }
}

void OnWidget(Fl_Widget*, void* data);

Fl_Widget* Create(ControlView& cv, const Box& b) {
  TControl& c = *cv.control;
  switch (cv.kind) {
    case Kind::Label: {
      auto* label = new LabelWidget(b.x, b.y, b.w, b.h);
      label->box(FL_NO_BOX);
      return label;
    }
    case Kind::Button: return new Fl_Button(b.x, b.y, b.w, b.h);
    case Kind::CheckBox: return new Fl_Check_Button(b.x, b.y, b.w, b.h);
    case Kind::RadioButton: {
      // A press on a checked radio button leaves it checked, and the release fires nothing.
      auto* radio = new Fl_Round_Button(b.x, b.y, b.w, b.h);
      radio->type(FL_RADIO_BUTTON);
      return radio;
    }
    case Kind::Edit: {
      auto* input = new Fl_Input(b.x, b.y, b.w, b.h);
      input->when(FL_WHEN_CHANGED);
      return input;
    }
    case Kind::Memo: {
      auto* input = new Fl_Multiline_Input(b.x, b.y, b.w, b.h);
      input->when(FL_WHEN_CHANGED);
      input->wrap(static_cast<forms::TMemo&>(c).WordWrap ? 1 : 0);
      return input;
    }
    case Kind::Choice: return new Fl_Choice(b.x, b.y, b.w, b.h);
    case Kind::InputChoice: {
      auto* choice = new ComboBoxWidget(b.x, b.y, b.w, b.h);
      // The button drops the list down as F4 does; the click may close the window.
      choice->OnDropDown = [renderer = cv.renderer, form = cv.form->form, control = cv.control] {
        renderer->Act(form, control,
                      [control] { forms::UserActions::DropDown(static_cast<forms::TComboBox&>(*control)); });
      };
      choice->when(FL_WHEN_CHANGED);
      choice->input()->when(FL_WHEN_CHANGED);
      return choice;
    }
    case Kind::ListBox: {
      auto* browser = new RowListWidget(b.x, b.y, b.w, b.h);
      browser->format_char(0);
      browser->when(FL_WHEN_CHANGED);
      return browser;
    }
    case Kind::CheckListBox: {
      auto* list = new CheckListWidget(b.x, b.y, b.w, b.h);
      list->format_char(0);
      list->when(FL_WHEN_CHANGED);
      // The row's click may close the window before its mark toggles: the view is not used.
      list->OnToggle = [renderer = cv.renderer, form = cv.form->form, control = cv.control](int row) {
        renderer->Act(form, control, [control, row] {
          forms::UserActions::ToggleCheck(static_cast<forms::TCheckListBox&>(*control), row);
        });
      };
      return list;
    }
    case Kind::ListView: {
      auto* group = new Fl_Group(b.x, b.y, b.w, b.h);
      group->resizable(nullptr);
      cv.header = new ListHeaderWidget(b.x, b.y, b.w, ListHeaderWidget::kHeight);
      auto* browser =
          new RowListWidget(b.x, b.y + ListHeaderWidget::kHeight, b.w, std::max(b.h - ListHeaderWidget::kHeight, 0));
      browser->format_char(0);
      browser->when(FL_WHEN_CHANGED);
      browser->callback(OnWidget, &cv);
      cv.inner = browser;
      group->end();
      return group;
    }
    case Kind::GroupBox: return new GroupBoxWidget(b.x, b.y, b.w, b.h);
    case Kind::TabControl:
    case Kind::PageControl: {
      auto* group = new TabFrameWidget(b.x, b.y, b.w, b.h);
      auto* strip = new TabStripWidget(b.x, b.y, b.w, std::min(b.h, TabStripWidget::kHeight));
      strip->OnPick = [&cv](int tab) {
        int index = tab;
        if (cv.kind == Kind::PageControl) {
          if (tab < 0 || tab >= static_cast<int>(cv.pageOfTab.size())) return;
          index = cv.pageOfTab[static_cast<size_t>(tab)];
        }
        TControl* control = cv.control;
        cv.renderer->Act(cv, [control, index] { forms::UserActions::Select(*control, index); });
      };
      cv.inner = strip;
      return group;
    }
    case Kind::TabSheet:
    case Kind::Panel: {
      auto* group = new Fl_Group(b.x, b.y, b.w, b.h);
      group->resizable(nullptr);
      group->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
      return group;
    }
    case Kind::Bevel: return new BevelWidget(b.x, b.y, b.w, b.h);
    case Kind::Animate: return new AnimateWidget(b.x, b.y, b.w, b.h);
    case Kind::Other: break;
  }
  auto* box = new Fl_Box(b.x, b.y, b.w, b.h);
  box->box(FL_NO_BOX);
  return box;
}

// ---- from the controls to the widgets ---------------------------------------------------
//
// Before the loop waits, every shown form's widgets are brought up to date from its controls,
// in two parts. How a control looks (place, visibility, font, caption, entries, columns, tabs)
// is shown always. The value that the person changes on the widget (a check mark, the selected
// entry, the text) is shown only while no mouse button is held down on the widget: FLTK keeps a
// press's outcome in the widget's value until the release (a check button flips on the press,
// and the release fires only when the value differs from the one before the press), so the
// control's value written back in between would undo the press. The person's changes flow the
// other way through OnWidget and UserActions only.

void SetLabel(ControlView& cv, Fl_Widget& widget, const String& caption) {
  std::string label = LabelText(caption);
  if (label == cv.label && widget.label()) return;
  cv.label = label;
  widget.copy_label(label.c_str());
}

void SetFont(Fl_Widget& widget, const TFontChoice& font) {
  if (widget.labelfont() != font.Face || widget.labelsize() != font.Size) {
    widget.labelfont(font.Face);
    widget.labelsize(font.Size);
    widget.redraw();
  }
}

template <class Input>
void SetTextFont(Input& input, const TFontChoice& font) {
  if (input.textfont() != font.Face || input.textsize() != font.Size) {
    input.textfont(font.Face);
    input.textsize(font.Size);
    input.redraw();
  }
}

void SetRows(ControlView& cv, Fl_Browser& browser, std::vector<std::string> rows) {
  if (rows == cv.items && browser.size() == static_cast<int>(rows.size())) return;
  cv.items = std::move(rows);
  browser.clear();
  for (const std::string& row : cv.items) browser.add(row.c_str());
}

// The text of an edit, a memo or a combo box.
std::optional<String> TextOf(TControl& c) {
  if (auto* edit = dynamic_cast<forms::TEdit*>(&c)) return edit->Text();
  if (auto* memo = dynamic_cast<forms::TMemo*>(&c)) return memo->Text();
  if (auto* combo = dynamic_cast<forms::TComboBox*>(&c)) return combo->Text();
  return std::nullopt;
}

// Whether the control's text differs from what its widget was last given or the person typed;
// a change from code is then kept as the text shown.
bool TextChanged(ControlView& cv, const String& text) {
  if (cv.textShown && text == cv.text) return false;
  cv.text = text;
  cv.textShown = true;
  return true;
}

// The entries of a drop-down, in the control's font (FLTK's menus otherwise use their own).
void SetMenu(ControlView& cv, Fl_Menu_& menu, std::vector<std::string> items, const TFontChoice& font) {
  if (items == cv.items && menu.menu() && cv.menu.font.Face == font.Face && cv.menu.font.Size == font.Size) return;
  cv.items = std::move(items);
  cv.menu.Set(cv.items, font);
  menu.menu(cv.menu.items.data());
}

// A row selected by the program or the keys comes into sight.
void SetSelectedRow(Fl_Browser& browser, int index) {
  if (browser.value() == index + 1) return;
  browser.value(index + 1);
  if (index >= 0) browser.make_visible(index + 1);
}

// Whether a mouse button is held down on the widget (or on a widget inside it).
bool HeldByPerson(const Fl_Widget& widget) {
  const Fl_Widget* pushed = Fl::pushed();
  return pushed && widget.contains(pushed);
}

// ---- how a control looks ----

// The control's place in its parent's client area (a page control's sheets fill the area
// inside its tabs).
void ShowPlace(ControlView& cv, const Box& b) {
  Fl_Widget& w = *cv.widget;
  if (Box{w.x(), w.y(), w.w(), w.h()} == b) return;
  w.resize(b.x, b.y, b.w, b.h);
  if (cv.kind == Kind::ListView) {
    cv.header->resize(b.x, b.y, b.w, ListHeaderWidget::kHeight);
    cv.inner->resize(b.x, b.y + ListHeaderWidget::kHeight, b.w, std::max(b.h - ListHeaderWidget::kHeight, 0));
  } else if (cv.kind == Kind::TabControl || cv.kind == Kind::PageControl) {
    cv.inner->resize(b.x, b.y, b.w, std::min(b.h, TabStripWidget::kHeight));
  } else if (cv.inner) {
    cv.inner->resize(b.x, b.y, b.w, b.h);
  }
  if (w.parent()) w.parent()->redraw();
}

// Shown or hidden (a tab sheet only while it is its page control's active page), enabled or
// greyed.
void ShowVisibleAndEnabled(ControlView& cv) {
  TControl& c = *cv.control;
  Fl_Widget& w = *cv.widget;
  bool visible = c.Visible;
  if (auto* sheet = dynamic_cast<forms::TTabSheet*>(&c); sheet && sheet->PageControl())
    visible = visible && sheet->PageControl()->ActivePage() == sheet;
  if (visible && !w.visible()) w.show();
  if (!visible && w.visible()) w.hide();
  if (c.Enabled && !w.active()) w.activate();
  if (!c.Enabled && w.active()) w.deactivate();
}

// The control's font on its caption, and on its text and entries where it has them.
void ShowFont(ControlView& cv) {
  TFontChoice font = MapFont(cv.control->Font);
  SetFont(*cv.widget, font);
  if (cv.inner) SetFont(*cv.inner, font);
  switch (cv.kind) {
    case Kind::Edit:
    case Kind::Memo: SetTextFont(static_cast<Fl_Input_&>(*cv.widget), font); break;
    case Kind::Choice: SetTextFont(static_cast<Fl_Choice&>(*cv.widget), font); break;
    case Kind::InputChoice: {
      auto& choice = static_cast<Fl_Input_Choice&>(*cv.widget);
      SetTextFont(*choice.input(), font);
      SetTextFont(*choice.menubutton(), font);
      break;
    }
    case Kind::ListBox:
    case Kind::CheckListBox: SetTextFont(static_cast<Fl_Browser&>(*cv.widget), font); break;
    case Kind::ListView:
      SetFont(*cv.header, font);
      SetTextFont(static_cast<Fl_Browser&>(*cv.inner), font);
      break;
    default: break;
  }
}

// A label's or static text's caption, drawn from the top, aligned as the control says.
void ShowLabelText(ControlView& cv) {
  TControl& c = *cv.control;
  Fl_Widget& w = *cv.widget;
  SetLabel(cv, w, c.Caption);
  Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP;
  forms::TAlignment alignment = forms::taLeftJustify;
  if (auto* label = dynamic_cast<forms::TLabel*>(&c)) {
    alignment = label->Alignment;
    if (label->WordWrap) align |= FL_ALIGN_WRAP;
  } else if (auto* text = dynamic_cast<forms::TStaticText*>(&c)) {
    alignment = text->Alignment;
  }
  if (alignment == forms::taLeftJustify) align |= FL_ALIGN_LEFT;
  if (alignment == forms::taRightJustify) align |= FL_ALIGN_RIGHT;
  if (w.align() != align) {
    w.align(align);
    w.redraw();
  }
}

void ShowEditLimits(ControlView& cv) {
  auto& edit = static_cast<forms::TEdit&>(*cv.control);
  auto& input = static_cast<Fl_Input&>(*cv.widget);
  input.readonly(edit.ReadOnly ? 1 : 0);
  input.maximum_size(edit.MaxLength > 0 ? edit.MaxLength : 32767);
}

void ShowMemoLimits(ControlView& cv) {
  static_cast<Fl_Input_&>(*cv.widget).readonly(static_cast<forms::TMemo&>(*cv.control).ReadOnly ? 1 : 0);
}

void ShowComboEntries(ControlView& cv) {
  auto& combo = static_cast<forms::TComboBox&>(*cv.control);
  TFontChoice font = MapFont(combo.Font);
  if (cv.kind == Kind::Choice)
    SetMenu(cv, static_cast<Fl_Choice&>(*cv.widget), Strings(*combo.Items), font);
  else
    SetMenu(cv, *static_cast<Fl_Input_Choice&>(*cv.widget).menubutton(), Strings(*combo.Items), font);
}

void ShowListRows(ControlView& cv) {
  SetRows(cv, static_cast<Fl_Browser&>(*cv.widget), Strings(*static_cast<forms::TListBox&>(*cv.control).Items));
}

void ShowListViewColumnsAndRows(ControlView& cv) {
  auto& view = static_cast<forms::TListView&>(*cv.control);
  auto& header = static_cast<ListHeaderWidget&>(*cv.header);
  auto& browser = static_cast<Fl_Browser&>(*cv.inner);
  std::vector<std::pair<std::string, int>> columns;
  std::vector<int> widths;
  for (int i = 0; i < view.Columns->Count(); ++i) {
    columns.emplace_back(PlainText(view.Columns->Items(i)->Caption), view.Columns->Items(i)->Width);
    widths.push_back(view.Columns->Items(i)->Width);
  }
  widths.push_back(0);
  if (columns != header.Columns) {
    header.Columns = columns;
    header.redraw();
  }
  if (widths != cv.columnWidths) {
    cv.columnWidths = widths;
    browser.column_widths(cv.columnWidths.data());
    browser.redraw();
  }
  std::vector<std::string> rows;
  for (int i = 0; i < view.Items->Count(); ++i) {
    forms::TListItem* item = view.Items->Item(i);
    std::string row = PlainText(item->Caption());
    for (int k = 0; k < item->SubItems->Count(); ++k) row += "\t" + PlainText((*item->SubItems)[k]);
    rows.push_back(row);
  }
  SetRows(cv, browser, rows);
}

// The tabs of a tab control, or the visible pages' tabs of a page control, and the selected one
// (the strip changes it only when the program does).
void ShowTabs(ControlView& cv) {
  auto& strip = static_cast<TabStripWidget&>(*cv.inner);
  std::vector<std::string> tabs;
  int selected = -1;
  if (auto* tabControl = dynamic_cast<forms::TTabControl*>(cv.control)) {
    tabs = Strings(*tabControl->Tabs);
    selected = tabControl->TabIndex();
  } else {
    auto& pages = static_cast<forms::TPageControl&>(*cv.control);
    cv.pageOfTab.clear();
    for (int i = 0; i < pages.PageCount(); ++i) {
      if (!pages.Pages(i)->TabVisible) continue;
      if (pages.Pages(i) == pages.ActivePage()) selected = static_cast<int>(tabs.size());
      tabs.push_back(LabelText(pages.Pages(i)->Caption));
      cv.pageOfTab.push_back(i);
    }
  }
  if (tabs != strip.Tabs || selected != strip.Selected) {
    strip.Tabs = tabs;
    strip.Selected = selected;
    strip.redraw();
  }
}

void ShowBevelShape(ControlView& cv) {
  auto& bevel = static_cast<forms::TBevel&>(*cv.control);
  auto& widget = static_cast<BevelWidget&>(*cv.widget);
  if (widget.Shape != bevel.Shape || widget.Style != bevel.Style) {
    widget.Shape = bevel.Shape;
    widget.Style = bevel.Style;
    widget.redraw();
  }
}

void ShowLook(ControlView& cv) {
  switch (cv.kind) {
    case Kind::Label: ShowLabelText(cv); break;
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::GroupBox:
    case Kind::Panel:
    case Kind::Other: SetLabel(cv, *cv.widget, cv.control->Caption); break;
    case Kind::TabSheet: break;  // its caption is on its tab
    case Kind::Edit: ShowEditLimits(cv); break;
    case Kind::Memo: ShowMemoLimits(cv); break;
    case Kind::Choice:
    case Kind::InputChoice: ShowComboEntries(cv); break;
    case Kind::ListBox:
    case Kind::CheckListBox: ShowListRows(cv); break;
    case Kind::ListView: ShowListViewColumnsAndRows(cv); break;
    case Kind::TabControl:
    case Kind::PageControl: ShowTabs(cv); break;
    case Kind::Bevel: ShowBevelShape(cv); break;
    case Kind::Animate: {
      TControl& c = *cv.control;
      static_cast<AnimateWidget&>(*cv.widget).SetPlaying(static_cast<forms::TAnimate&>(c).Active && c.Visible);
      break;
    }
  }
}

// ---- the value the person changes ----

void ShowChecked(ControlView& cv, bool checked) {
  auto& button = static_cast<Fl_Button&>(*cv.widget);
  if (button.value() != (checked ? 1 : 0)) button.value(checked ? 1 : 0);
}

// A text that the program gives an edit or a memo is shown from its start, the cursor before its
// first character (the input would otherwise scroll to its end).
void ShowTextFromStart(Fl_Input_& input, const std::string& text) {
  input.value(text.c_str());
  input.position(0);
}

void ShowEditText(ControlView& cv) {
  auto& edit = static_cast<forms::TEdit&>(*cv.control);
  if (TextChanged(cv, edit.Text())) ShowTextFromStart(static_cast<Fl_Input&>(*cv.widget), PlainText(cv.text));
}

void ShowMemoText(ControlView& cv) {
  auto& memo = static_cast<forms::TMemo&>(*cv.control);
  if (TextChanged(cv, memo.Text())) ShowTextFromStart(static_cast<Fl_Input_&>(*cv.widget), MemoText(cv.text));
}

void ShowChoiceIndex(ControlView& cv) {
  auto& choice = static_cast<Fl_Choice&>(*cv.widget);
  int index = static_cast<forms::TComboBox&>(*cv.control).ItemIndex();
  if (choice.value() == index) return;
  if (index >= 0)
    choice.value(index);
  else
    choice.value(static_cast<const Fl_Menu_Item*>(nullptr));
  choice.redraw();
}

void ShowComboText(ControlView& cv) {
  auto& combo = static_cast<forms::TComboBox&>(*cv.control);
  if (TextChanged(cv, combo.Text())) static_cast<Fl_Input_Choice&>(*cv.widget).value(PlainText(cv.text).c_str());
}

void ShowListSelection(ControlView& cv) {
  SetSelectedRow(static_cast<Fl_Browser&>(*cv.widget), static_cast<forms::TListBox&>(*cv.control).ItemIndex());
}

void ShowCheckMarks(ControlView& cv) {
  auto& list = static_cast<forms::TCheckListBox&>(*cv.control);
  auto& widget = static_cast<CheckListWidget&>(*cv.widget);
  std::vector<bool> marks;
  for (int i = 0; i < list.Count(); ++i) marks.push_back(list.Checked(i));
  if (marks == widget.Marks) return;
  widget.Marks = std::move(marks);
  widget.redraw();
}

void ShowListViewSelection(ControlView& cv) {
  auto& view = static_cast<forms::TListView&>(*cv.control);
  SetSelectedRow(static_cast<Fl_Browser&>(*cv.inner), view.Selected() ? view.Selected()->Index() : -1);
}

void ShowValue(ControlView& cv) {
  switch (cv.kind) {
    case Kind::CheckBox:
      ShowChecked(cv, static_cast<forms::TCheckBox&>(*cv.control).State() != forms::cbUnchecked);
      break;
    case Kind::RadioButton: ShowChecked(cv, static_cast<forms::TRadioButton&>(*cv.control).Checked()); break;
    case Kind::Edit: ShowEditText(cv); break;
    case Kind::Memo: ShowMemoText(cv); break;
    case Kind::Choice: ShowChoiceIndex(cv); break;
    case Kind::InputChoice: ShowComboText(cv); break;
    case Kind::ListBox: ShowListSelection(cv); break;
    case Kind::CheckListBox:
      ShowCheckMarks(cv);
      ShowListSelection(cv);
      break;
    case Kind::ListView: ShowListViewSelection(cv); break;
    default: break;
  }
}

// A label's box cut to the client area of its parent (the window, or the control it is placed in)
// where it runs past the parent's edge (grown to a long text); the label then ends its text with
// an ellipsis.
Box WithinParent(ControlView& cv, Box b) {
  auto& label = static_cast<LabelWidget&>(*cv.widget);
  Fl_Group* parent = label.parent();
  if (!parent) return b;
  const int left = parent->as_window() ? 0 : parent->x(), right = left + parent->w();
  const Box whole = b;
  if (b.x < left) {
    b.w -= left - b.x;
    b.x = left;
  }
  b.w = std::max(std::min(b.w, right - b.x), 0);
  if (label.Ellipsis != (b != whole)) {
    label.Ellipsis = b != whole;
    label.redraw();
  }
  return b;
}

// The box of a label that sizes itself to its text (as the class library's labels do when their
// caption changes): as wide and high as the text from its top left, or from its top right when
// it is right-aligned; any other label keeps the box it was given. Either is cut to its parent's
// area.
Box FittedToText(ControlView& cv, const Box& b) {
  TControl& c = *cv.control;
  bool autoSize = false;
  forms::TAlignment alignment = forms::taLeftJustify;
  if (auto* label = dynamic_cast<forms::TLabel*>(&c)) {
    autoSize = label->AutoSize && !label->WordWrap;
    alignment = label->Alignment;
  } else if (auto* text = dynamic_cast<forms::TStaticText*>(&c)) {
    autoSize = text->AutoSize;
    alignment = text->Alignment;
  }
  int w = 0, h = 0;
  if (autoSize) cv.widget->measure_label(w, h);
  if (w <= 0) return WithinParent(cv, b);
  Box fitted{b.x, b.y, w, std::max(h, b.h)};
  if (alignment == forms::taRightJustify) fitted.x = b.x + b.w - w;
  return WithinParent(cv, fitted);
}

// The widget as its control is now.
void Update(ControlView& cv, const Box& b) {
  ShowVisibleAndEnabled(cv);
  ShowFont(cv);
  ShowLook(cv);
  ShowPlace(cv, cv.kind == Kind::Label ? FittedToText(cv, b) : b);
  if (!HeldByPerson(*cv.widget)) ShowValue(cv);
}

bool Contains(const forms::TWinControl& parent, const TControl* control) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* child = parent.Controls(i);
    if (child == control) return true;
    if (auto* holder = dynamic_cast<const forms::TWinControl*>(child); holder && Contains(*holder, control))
      return true;
  }
  return false;
}

bool FormExists(const forms::TCustomForm* form) {
  for (int i = 0; i < forms::Screen.FormCount(); ++i)
    if (forms::Screen.Forms(i) == form) return true;
  return false;
}

// Whether the form still exists and holds the control (neither pointer is followed before that).
bool Alive(const forms::TCustomForm* form, const TControl* control) {
  if (!FormExists(form)) return false;
  return control == form || Contains(*form, control);
}

// Whether the item is still one of the menu's.
bool InMenu(const forms::TPopupMenu& menu, const forms::TMenuItem* item) {
  for (int i = 0; i < menu.Count(); ++i)
    if (menu.Items(i) == item) return true;
  return false;
}

void OnWidget(Fl_Widget*, void* data) {
  auto& cv = *static_cast<ControlView*>(data);
  TControl* control = cv.control;
  std::function<void()> action;
  std::optional<String> typed;  // the text the control gets when the program takes it as it is
  switch (cv.kind) {
    case Kind::Button:
    case Kind::CheckBox: action = [control] { forms::UserActions::Click(*control); }; break;
    case Kind::RadioButton: action = [control] { forms::UserActions::Check(*control, true); }; break;
    case Kind::Edit:
    case Kind::Memo: {
      std::string value = static_cast<Fl_Input_&>(*cv.widget).value();
      if (cv.kind == Kind::Memo) {
        std::string crlf;
        for (char c : value) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        value = crlf;
      }
      String text = rtl::FromUtf8(value);
      action = [control, text] { forms::UserActions::Type(*control, text); };
      typed = text;
      if (cv.kind == Kind::Memo) {
        rtl::TStringList lines;
        lines.SetText(text);
        typed = lines.Text();
      }
      break;
    }
    case Kind::Choice: {
      int index = static_cast<Fl_Choice&>(*cv.widget).value();
      action = [control, index] { forms::UserActions::Select(*control, index); };
      break;
    }
    case Kind::InputChoice: {
      auto& choice = static_cast<Fl_Input_Choice&>(*cv.widget);
      std::string value = choice.value();
      int picked = choice.menubutton()->value();
      typed = rtl::FromUtf8(value);
      if (picked >= 0 && picked < static_cast<int>(cv.items.size()) && cv.items[static_cast<size_t>(picked)] == value &&
          Fl::event() != FL_KEYBOARD) {
        action = [control, picked] { forms::UserActions::Select(*control, picked); };
      } else {
        action = [control, text = *typed] { forms::UserActions::Type(*control, text); };
      }
      break;
    }
    case Kind::ListBox:
    case Kind::CheckListBox:
    case Kind::ListView: {
      auto& browser = static_cast<Fl_Browser&>(cv.kind == Kind::ListView ? *cv.inner : *cv.widget);
      int index = browser.value() - 1;
      if (index < 0) return;
      action = [control, index] { forms::UserActions::Select(*control, index); };
      break;
    }
    default: return;
  }
  cv.renderer->Act(cv, action, typed);
}

}  // namespace

// ---- the renderer -----------------------------------------------------------------------

TScreenRenderer::TScreenRenderer(forms::TApplication& application)
    : m_application(application), m_previousAnswerer(application.Answerer), m_previousLink(application.ScreenLink) {
  g_renderer = this;
  Fl::event_dispatch(Dispatch);
  // The classic face of the forms: grey dialogs, black text.
  Fl::background(0xD4, 0xD0, 0xC8);
  forms::Screen.Width = Fl::w();
  forms::Screen.Height = Fl::h();
  m_application.Answerer = this;
  m_application.ScreenLink = this;
}

TScreenRenderer::~TScreenRenderer() {
  if (m_application.ScreenLink == this) m_application.ScreenLink = m_previousLink;
  if (m_application.Answerer == this) m_application.Answerer = m_previousAnswerer;
  for (auto& view : m_views) {
    view->window->hide();
    delete view->window;
  }
  m_views.clear();
  Fl::do_widget_deletion();
  Fl::flush();
  Fl::event_dispatch(nullptr);
  g_renderer = nullptr;
}

std::unique_ptr<TScreenRenderer> TScreenRenderer::AttachIfDisplay(forms::TApplication& application) {
  if (!OpenDisplay()) return nullptr;
  return std::make_unique<TScreenRenderer>(application);
}

TScreenRenderer::FormView* TScreenRenderer::ViewOf(const forms::TCustomForm* form) const {
  for (auto& view : m_views)
    if (view->form == form) return view.get();
  return nullptr;
}

Fl_Window* TScreenRenderer::WindowOf(const forms::TCustomForm& form) const {
  FormView* view = ViewOf(&form);
  return view ? view->window : nullptr;
}

Fl_Widget* TScreenRenderer::WidgetOf(const TControl& control) const {
  for (auto& view : m_views) {
    auto it = view->byControl.find(&control);
    if (it != view->byControl.end()) return it->second->widget;
  }
  return nullptr;
}

void TScreenRenderer::Act(ControlView& cv, const std::function<void()>& action, const std::optional<String>& typed) {
  Act(cv.form->form, cv.control, action, typed);
}

void TScreenRenderer::Act(const forms::TCustomForm* form, TControl* control, const std::function<void()>& action,
                          const std::optional<String>& typed) {
  if (!Alive(form, control)) return;
  // The view may be gone when the action returns (a nested loop can close the form): it is
  // looked up again afterwards.
  try {
    action();
  } catch (const forms::EScriptError&) {
    // The person reached what the program does not offer (a widget a step behind the control);
    // the next Sync shows the control as it is.
  }
  // The text the person typed stays as typed (cursor and all) unless the program changed it.
  if (!typed) return;
  for (auto& view : m_views) {
    auto it = view->byControl.find(control);
    if (it == view->byControl.end() || !Alive(view->form, control) || TextOf(*control) != typed) continue;
    it->second->text = *typed;
    it->second->textShown = true;
  }
}

void TScreenRenderer::Sync() {
  std::vector<forms::TCustomForm*> shown;
  for (int i = 0; i < forms::Screen.FormCount(); ++i)
    if (forms::Screen.Forms(i)->Visible) shown.push_back(forms::Screen.Forms(i));
  DropWindowsOfHiddenForms(shown);
  m_animating = false;
  for (forms::TCustomForm* form : shown) {
    FormView* view = ViewOf(form);
    if (!view) view = MakeWindow(*form);
    view->owners = OwnerChain(*form, m_application.MainForm());
    std::vector<const void*> shape;
    ShapeOf(*form, shape);
    if (shape != view->shape) {
      view->shape = std::move(shape);
      BuildWidgets(*view);
    }
    ShowControls(*view);
    ShowWindow(*view);
    ShowStacking(*view);
    ShowFocus(*view);
  }
  ShowModality();
  PassFocus();
}

void TScreenRenderer::DropWindowsOfHiddenForms(const std::vector<forms::TCustomForm*>& shown) {
  // Deleted once no callback of theirs runs.
  std::erase_if(m_views, [&](const std::unique_ptr<FormView>& view) {
    if (std::find(shown.begin(), shown.end(), view->form) != shown.end()) return false;
    if (HasKeyboardFocus(*view->window)) m_focusHeir = FocusHeir(*view, shown);
    view->window->hide();
    Fl::delete_widget(view->window);
    return true;
  });
}

TScreenRenderer::FormView* TScreenRenderer::MakeWindow(forms::TCustomForm& form) {
  FormView* view = m_views.emplace_back(std::make_unique<FormView>()).get();
  view->form = &form;
  view->frontRequests = form.FrontRequests();
  view->window = new FormWindow(*view, ClientSize(form).w, ClientSize(form).h);
  view->window->end();
  view->window->resizable(nullptr);
  view->window->position(form.Left, form.Top);
  view->window->callback([](Fl_Widget* w, void*) {
    // Escape that no button took closes nothing; the close box asks the form.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    auto& view = static_cast<FormWindow*>(w)->View;
    if (FormExists(view.form)) forms::RunHandler(view.form, [&] { forms::UserActions::CloseBox(*view.form); });
  });
  return view;
}

// The controls changed: the form's widgets are made again.
void TScreenRenderer::BuildWidgets(FormView& view) {
  FormWindow& window = *view.window;
  while (window.children() > 0) {
    Fl_Widget* child = window.child(0);
    window.remove(child);
    Fl::delete_widget(child);
  }
  view.controls.clear();
  view.byControl.clear();
  view.focused = nullptr;
  window.begin();
  std::function<void(forms::TWinControl&, int, int, Box)> build = [&](forms::TWinControl& parent, int ox, int oy,
                                                                      Box sheet) {
    for (TControl* c : Children(parent)) {
      auto& cv = *view.controls.emplace_back(std::make_unique<ControlView>());
      cv.renderer = this;
      cv.form = &view;
      cv.control = c;
      cv.kind = KindOf(*c);
      view.byControl[c] = &cv;
      Box b = dynamic_cast<forms::TPageControl*>(&parent) ? sheet : Box{ox + c->Left, oy + c->Top, c->Width, c->Height};
      cv.widget = Create(cv, b);
      if (!cv.widget->callback() || cv.widget->callback() == Fl_Widget::default_callback)
        cv.widget->callback(OnWidget, &cv);
      if (HoldsControls(cv.kind)) {
        auto& group = static_cast<Fl_Group&>(*cv.widget);
        group.begin();
        build(static_cast<forms::TWinControl&>(*c), b.x, b.y, SheetBox(b));
        group.end();
      }
    }
  };
  build(*view.form, 0, 0, Box{});
  window.end();
}

void TScreenRenderer::ShowControls(FormView& view) {
  std::function<void(forms::TWinControl&, int, int, Box)> update = [&](forms::TWinControl& parent, int ox, int oy,
                                                                       Box sheet) {
    for (TControl* c : Children(parent)) {
      ControlView& cv = *view.byControl.at(c);
      Box b = dynamic_cast<forms::TPageControl*>(&parent) ? sheet : Box{ox + c->Left, oy + c->Top, c->Width, c->Height};
      Update(cv, b);
      if (cv.kind == Kind::Animate && static_cast<AnimateWidget*>(cv.widget)->Playing()) m_animating = true;
      if (HoldsControls(cv.kind)) update(static_cast<forms::TWinControl&>(*c), b.x, b.y, SheetBox(b));
    }
  };
  update(*view.form, 0, 0, Box{});
}

// The window's title and fixed size, as the form has them; shown once.
void TScreenRenderer::ShowWindow(FormView& view) {
  forms::TCustomForm& form = *view.form;
  FormWindow& window = *view.window;
  std::string title = rtl::ToUtf8(form.Caption);
  if (title != view.title || !window.label()) {
    view.title = title;
    // Window titles take the caption as it stands (no '&' or '@' handling).
    window.copy_label(title.c_str());
  }
  // Each size hint given to a shown window is a request to the X server that comes back as an
  // event, so hints go only with a change of size.
  const Box size = ClientSize(form);
  const bool resized = size != view.size;
  if (resized) {
    view.size = size;
    if (window.w() != size.w || window.h() != size.h) window.size(size.w, size.h);
    window.size_range(size.w, size.h, size.w, size.h);
  }
  const bool coming = !window.shown();
  const bool dialog = form.BorderStyle == forms::bsDialog || form.Modal();
  if (coming || (dialog && view.minimised)) window.show();
  view.minimised = false;
  // A dialog's hints go after the toolkit's own, which it writes with each size range.
  if ((coming || resized) && dialog) MarkAsDialog(window, form.Modal());
  if (coming) ActivateWithoutManager(window);
}

// The window's owner named to the window manager (the window of its owner form, or of the main
// form for a form that no form owns), and the window brought to the front when the program asked.
void TScreenRenderer::ShowStacking(FormView& view) {
  const std::vector<const forms::TCustomForm*> owners = OwnerChain(*view.form, m_application.MainForm());
  const FormView* ownerView = owners.empty() ? nullptr : ViewOf(owners.front());
  const Fl_Window* owner = ownerView && ownerView->window->shown() ? ownerView->window : nullptr;
  if (owner != view.owner) {
    view.owner = owner;
    SetOwnerWindow(*view.window, ownerView ? ownerView->window : nullptr);
  }
  if (view.form->FrontRequests() != view.frontRequests) {
    view.frontRequests = view.form->FrontRequests();
    BringWindowToFront(*view.window);
  }
}

// A click on a window that a modal form keeps from the person brings the modal forms that block it
// to the front, so that they stand above it even where no window manager keeps them there.
void TScreenRenderer::BringModalToFront(const FormView& blocked) {
  for (auto& modal : m_views) {
    if (!modal->form->Modal()) continue;
    const auto owners = OwnerChain(*modal->form, m_application.MainForm());
    if (std::find(owners.begin(), owners.end(), blocked.form) != owners.end()) BringWindowToFront(*modal->window);
  }
}

// The form whose window takes the keyboard focus when the focused form's window goes, as the
// windows' own system passes it on: its nearest owner still shown.
const forms::TCustomForm* TScreenRenderer::FocusHeir(const FormView& view,
                                                     const std::vector<forms::TCustomForm*>& shown) const {
  for (const forms::TCustomForm* owner : view.owners)
    if (std::find(shown.begin(), shown.end(), owner) != shown.end()) return owner;
  return nullptr;
}

// Where no window manager passes the focus on, the heir of a focused window that went takes it
// (or the modal form that keeps the person from it), so that the keys reach a window still there.
void TScreenRenderer::PassFocus() {
  const forms::TCustomForm* heir = std::exchange(m_focusHeir, nullptr);
  FormView* view = heir ? ViewOf(heir) : nullptr;
  if (!view) return;
  if (view->blocked)
    BringModalToFront(*view);
  else
    ActivateWithoutManager(*view->window);
}

// A modal form keeps the person from the windows of its owner chain (its owner, that one's
// owner ..., the main form standing as owner of a form that no form owns), which existed
// before it; a window opened from it or beside it takes input as usual.
void TScreenRenderer::ShowModality() {
  for (auto& view : m_views) view->blocked = false;
  for (auto& modal : m_views) {
    if (!modal->form->Modal()) continue;
    for (const forms::TCustomForm* owner : OwnerChain(*modal->form, m_application.MainForm()))
      if (FormView* blocked = ViewOf(owner)) blocked->blocked = true;
  }
}

void TScreenRenderer::Serve() {
  Sync();
  Fl::check();
}

void TScreenRenderer::Wait() {
  Sync();
  Fl::flush();
  // Events that Xlib has read already leave nothing on the connection to wait for.
  if (!Fl::ready()) win::MsgWaitForSingleFd(DisplayFd(), m_animating ? 100 : win::INFINITE);
  Fl::check();
}

int TScreenRenderer::Dispatch(int event, Fl_Window* window) {
  if (g_renderer) {
    if (auto* formWindow = dynamic_cast<FormWindow*>(window); formWindow && IsMinimisedEvent(*window, event))
      formWindow->View.minimised = true;
  }
  // While a menu or a dropped-down list holds the input, the keys and clicks are its own.
  if (g_renderer && !Fl::grab()) {
    if (auto* formWindow = dynamic_cast<FormWindow*>(window); formWindow && formWindow->View.blocked) {
      // A window that a modal form keeps from the person takes no input (a press taken before
      // the modal form came still gets its release).
      if (event == FL_PUSH) g_renderer->BringModalToFront(formWindow->View);
      if (IsInput(event) && !((event == FL_RELEASE || event == FL_DRAG) && Fl::pushed())) return 0;
    } else if (formWindow && event == FL_PUSH && !Fl::modal()) {
      ActivateWithoutManager(*formWindow);
    }
    Fl_Window* target = Fl::modal() ? Fl::modal() : window;
    if (auto* formWindow = dynamic_cast<FormWindow*>(target)) {
      // The close box's key, which a window manager would have taken.
      if (event == FL_KEYBOARD && IsCloseKey()) {
        formWindow->do_callback();
        return 1;
      }
      if (event == FL_KEYBOARD && g_renderer->KeyDown(formWindow->View)) return 1;
      if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && g_renderer->PopupMenu(formWindow->View)) return 1;
    }
  }
  return Fl::handle_(event, window);
}

namespace {

// The keys that the form handles for its controls (the dialog keys, the page keys and the
// popup-menu keys) or that its controls take themselves, besides those that a form with
// KeyPreview sees first; what the form leaves goes on to the widget.
bool IsFormKey(forms::WORD key) {
  switch (key) {
    case forms::VK_RETURN:
    case forms::VK_ESCAPE:
    case forms::VK_SPACE:
    case forms::VK_TAB:
    case forms::VK_LEFT:
    case forms::VK_UP:
    case forms::VK_RIGHT:
    case forms::VK_DOWN:
    case forms::VK_PRIOR:
    case forms::VK_NEXT:
    case forms::VK_HOME:
    case forms::VK_END:
    case forms::VK_F4:
    case forms::VK_F10:
    case forms::VK_APPS: return true;
    default: return false;
  }
}

// The control whose widget has the focus (the innermost, for a widget inside another's); null
// when the focus is not in the window.
forms::TWinControl* FocusedControl(const FormView& view) {
  Fl_Widget* focus = Fl::focus();
  if (!focus || !view.window->contains(focus)) return nullptr;
  forms::TWinControl* found = nullptr;
  // The views come parents first.
  for (const auto& cv : view.controls)
    if (cv->widget->contains(focus))
      if (auto* windowed = dynamic_cast<forms::TWinControl*>(cv->control)) found = windowed;
  return found;
}

// The widget that takes the keys of a control.
Fl_Widget* KeyTaker(const ControlView& cv) {
  if (cv.kind == Kind::ListView) return cv.inner;
  if (cv.kind == Kind::InputChoice) return static_cast<Fl_Input_Choice&>(*cv.widget).input();
  if (cv.kind == Kind::TabControl || cv.kind == Kind::PageControl) return cv.inner;  // the tab strip
  return cv.widget;
}

}  // namespace

// The focus where the form put it (its first tab stop when it is shown, or where a key moved
// it); a focus that the person moved with the mouse stays until the form moves it.
void TScreenRenderer::ShowFocus(FormView& view) {
  forms::TWinControl* active = view.form->ActiveControl();
  if (active == view.focused) return;
  view.focused = active;
  auto it = view.byControl.find(active);
  if (it == view.byControl.end()) return;
  // A control that holds others (a group box) has no widget of its own to take the focus (a tab
  // or page control has its tab strip), and FLTK would pass it to the first one inside: the focus
  // leaves the widgets instead.
  if (HoldsControls(it->second->kind) && KeyTaker(*it->second) == it->second->widget) {
    if (view.window->contains(Fl::focus())) Fl::focus(nullptr);
    return;
  }
  KeyTaker(*it->second)->take_focus();
}

// The menu at the selected row of a list, else at the control's top-left corner.
forms::TMenuItem* TScreenRenderer::TrackPopupMenu(forms::TPopupMenu& menu, TControl& control) {
  forms::TCustomForm* form = control.ParentForm();
  FormView* view = ViewOf(form);
  if (!view || !view->window->shown() || !view->byControl.count(&control)) return nullptr;
  const Fl_Widget& taker = *KeyTaker(*view->byControl.at(&control));
  int x = taker.x(), y = taker.y();
  if (auto* rows = dynamic_cast<const RowListWidget*>(&taker); rows && rows->value() > 0) {
    int rx, ry, rw, rh;
    if (rows->RowBox(rows->value(), rx, ry, rw, rh)) y = ry + rh / 2;
  }
  forms::TMenuItem* item = ShowPopupMenu(menu, view->window->x_root() + x, view->window->y_root() + y);
  if (!item || !Alive(form, &control) || control.PopupMenu != &menu || !InMenu(menu, item)) return nullptr;
  return item;
}

int TScreenRenderer::TrackDropDown(forms::TComboBox& combo) {
  FormView* view = ViewOf(combo.ParentForm());
  if (!view || !view->window->shown() || !view->byControl.count(&combo)) return -1;
  const Fl_Widget& box = *view->byControl.at(&combo)->widget;
  return ShowDropDownList(Strings(*combo.Items), combo.ItemIndex(), combo.DropDownCount, MapFont(combo.Font),
                          view->window->x_root() + box.x(), view->window->y_root() + box.y(), box.w(), box.h());
}

bool TScreenRenderer::KeyDown(FormView& view) {
  forms::WORD key = VirtualKey(Fl::event_key());
  if (key == 0 || !FormExists(view.form)) return false;
  forms::TCustomForm* form = view.form;
  if (!IsFormKey(key) && !form->KeyPreview) return false;
  // The form decides by the focus as the person left it (a click gives a widget the focus).
  if (forms::TWinControl* focused = FocusedControl(view)) {
    form->SetFocusedControl(focused);
    view.focused = focused;
  }
  bool used = false;
  try {
    used = forms::UserActions::PressKey(*form, key, ShiftState());
  } catch (const forms::EScriptError&) {
    return false;
  }
  // The key may have moved the focus, shown another page (whose widgets must show before one of
  // them can take the focus), or closed the form.
  if (used) Sync();
  return used;
}

bool TScreenRenderer::PopupMenu(FormView& view) {
  // The view may go while the menu's handlers run: the form is kept apart.
  forms::TCustomForm* form = view.form;
  if (!FormExists(form)) return false;
  // The innermost control under the mouse that has a popup menu.
  ControlView* target = nullptr;
  for (auto& cv : view.controls) {
    Fl_Widget& w = *cv->widget;
    if (cv->control->PopupMenu && w.visible_r() && Fl::event_inside(&w)) target = cv.get();
  }
  if (!target) return false;
  TControl* control = target->control;
  forms::TPopupMenu* menu;
  try {
    menu = &forms::UserActions::OpenPopup(*control);
  } catch (const forms::EScriptError&) {
    return false;
  }
  forms::TMenuItem* item = ShowPopupMenu(*menu, Fl::event_x_root(), Fl::event_y_root());
  if (!item || !Alive(form, control) || control->PopupMenu != menu || !InMenu(*menu, item)) return true;
  try {
    forms::UserActions::PickMenuItem(*item);
  } catch (const forms::EScriptError&) {
  }
  return true;
}

int TScreenRenderer::MessageBox(const String& text, const String& caption, forms::UINT flags) {
  return ShowMessageBox(m_application, text, caption, flags);
}

bool TScreenRenderer::InputQuery(const String& caption, const String& prompt, String& value) {
  return ShowInputQuery(m_application, caption, prompt, value);
}

bool TScreenRenderer::OpenFile(const String& title, const String& filter, const String& initialDir, String& fileName) {
  return ShowOpenFile(m_application, title, filter, initialDir, fileName);
}

}  // namespace gui
