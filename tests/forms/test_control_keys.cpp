// The keys that controls take themselves and the form's keys for pages and popup menus: lists and
// list views move their selection by the arrows, Home, End and the page keys; combo boxes step and
// drop down; tab and page controls change by their arrows and by Ctrl+Tab from anywhere inside;
// Shift+F10 and the Menu key open the focused control's popup menu. Each change fires what the
// person's choice with the mouse fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UserActions.h"

using namespace forms;

namespace {

// A screen that records what it is asked to show and answers as a person there would.
struct RecordingScreen : TScreenLink {
  void Serve() override {}
  void Wait() override {}
  TMenuItem* TrackPopupMenu(TPopupMenu& menu, TControl& control) override {
    menus.push_back(&menu);
    controls.push_back(&control);
    return pickItem;
  }
  int TrackDropDown(TComboBox& combo) override {
    droppedWhileShown = combo.DroppedDown();
    controls.push_back(&combo);
    return pickEntry;
  }
  std::vector<TPopupMenu*> menus;
  std::vector<TControl*> controls;
  TMenuItem* pickItem = nullptr;
  int pickEntry = -1;
  bool droppedWhileShown = false;
};

struct ControlKeys : ::testing::Test {
  TApplication app;
  std::vector<std::string> log;
  TNotifyEvent Note(std::string what) {
    return [this, what](TObject*) { log.push_back(what); };
  }
};

// ---- lists and list views ----

enum class ListKind { ListBox, ListView };

struct ListKeyCase {
  const char* name;
  ListKind kind;
  int start;  // the selected row before the key (-1: none)
  WORD key;
  unsigned shift;
  int selected;  // after it
  bool used;
};

// 300 rows, ten of them shown: the page keys move nine.
class ListKeys : public ControlKeys, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeys, MoveTheSelectionAndFireAsTheClickOnTheRowDoes) {
  const ListKeyCase& c = GetParam();
  TForm form(&app);
  TWinControl* list;
  std::function<int()> selected;
  if (c.kind == ListKind::ListBox) {
    auto* box = new TListBox(&form);
    box->Height = 4 + 13 * 10;
    for (int i = 0; i < 300; ++i) box->Items->Add(u"step");
    box->SetItemIndex(c.start);
    box->OnClick = Note("click");
    selected = [box] { return box->ItemIndex(); };
    list = box;
  } else {
    auto* view = new TListView(&form);
    view->Height = 21 + 14 * 10;
    for (int i = 0; i < 300; ++i) view->Items->Add()->SetCaption(u"process");
    if (c.start >= 0) view->SetSelected(view->Items->Item(c.start));
    view->OnChange = [this](TObject*, TListItem* item, TItemChange change) {
      if (change == ctState)
        log.push_back((item->Selected() ? "select " : "unselect ") + std::to_string(item->Index()));
    };
    selected = [view] { return view->Selected() ? view->Selected()->Index() : -1; };
    list = view;
  }
  list->SetFocus();
  EXPECT_EQ(UserActions::PressKey(form, c.key, c.shift), c.used);
  EXPECT_EQ(selected(), c.selected);
  std::vector<std::string> fired;
  if (c.selected != c.start) {
    if (c.kind == ListKind::ListBox) {
      fired = {"click"};
    } else {
      if (c.start >= 0) fired.push_back("unselect " + std::to_string(c.start));
      fired.push_back("select " + std::to_string(c.selected));
    }
  }
  EXPECT_EQ(log, fired);
}

std::vector<ListKeyCase> ListKeyCases() {
  const std::vector<ListKeyCase> moves{
      {"FirstDownSelectsTheFirstRow", ListKind::ListBox, -1, VK_DOWN, 0, 0, true},
      {"FirstUpSelectsTheFirstRow", ListKind::ListBox, -1, VK_UP, 0, 0, true},
      {"FirstPageDownSelectsTheFirstRow", ListKind::ListBox, -1, VK_NEXT, 0, 0, true},
      {"EndWithNoneSelectsTheLastRow", ListKind::ListBox, -1, VK_END, 0, 299, true},
      {"DownSelectsTheNextRow", ListKind::ListBox, 5, VK_DOWN, 0, 6, true},
      {"UpSelectsTheRowBefore", ListKind::ListBox, 5, VK_UP, 0, 4, true},
      {"UpOnTheFirstRowStays", ListKind::ListBox, 0, VK_UP, 0, 0, true},
      {"DownOnTheLastRowStays", ListKind::ListBox, 299, VK_DOWN, 0, 299, true},
      {"HomeSelectsTheFirstRow", ListKind::ListBox, 150, VK_HOME, 0, 0, true},
      {"EndSelectsTheLastRow", ListKind::ListBox, 150, VK_END, 0, 299, true},
      {"PageDownMovesAPageLessOneRow", ListKind::ListBox, 0, VK_NEXT, 0, 9, true},
      {"PageDownStopsAtTheLastRow", ListKind::ListBox, 295, VK_NEXT, 0, 299, true},
      {"PageUpMovesAPageLessOneRow", ListKind::ListBox, 100, VK_PRIOR, 0, 91, true},
      {"PageUpStopsAtTheFirstRow", ListKind::ListBox, 5, VK_PRIOR, 0, 0, true},
      {"CtrlDownIsNotTheLists", ListKind::ListBox, 5, VK_DOWN, ssCtrl, 5, false},
      {"LeftIsNotTheLists", ListKind::ListBox, 5, VK_LEFT, 0, 5, false},
  };
  std::vector<ListKeyCase> cases = moves;
  for (ListKeyCase c : moves) {
    c.kind = ListKind::ListView;
    cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ListKeys, ::testing::ValuesIn(ListKeyCases()), [](const auto& info) {
  return std::string(info.param.kind == ListKind::ListBox ? "ListBox_" : "ListView_") + info.param.name;
});

TEST_F(ControlKeys, AnEmptyListTakesNoKey) {
  TForm form(&app);
  auto* list = new TListBox(&form);
  list->SetFocus();
  EXPECT_FALSE(UserActions::PressKey(form, VK_DOWN));
  EXPECT_EQ(list->ItemIndex(), -1);
}

// ---- combo boxes ----

struct ComboKeyCase {
  const char* name;
  TComboBoxStyle style;
  int start;
  WORD key;
  unsigned shift;
  int selected;
  bool used;
  bool dropped;  // the list is down afterwards (no screen to pick from)
};

class ComboKeys : public ControlKeys, public ::testing::WithParamInterface<ComboKeyCase> {};

TEST_P(ComboKeys, StepTheSelectionOrDropTheListDown) {
  const ComboKeyCase& c = GetParam();
  TForm form(&app);
  auto* combo = new TComboBox(&form);
  combo->Style = c.style;
  for (const char16_t* entry : {u"Product", u"Driver", u"Tools", u"Codec", u"Utilities", u"Update"})
    combo->Items->Add(entry);
  combo->SetItemIndex(c.start);
  combo->OnClick = Note("click");
  combo->OnChange = Note("change");
  combo->SetFocus();
  EXPECT_EQ(UserActions::PressKey(form, c.key, c.shift), c.used);
  EXPECT_EQ(combo->ItemIndex(), c.selected);
  EXPECT_EQ(combo->Text(), c.selected >= 0 ? (*combo->Items)[c.selected] : String());
  const std::vector<std::string> fired{"click", "change"};
  EXPECT_EQ(log, c.selected != c.start ? fired : std::vector<std::string>{});
  EXPECT_EQ(combo->DroppedDown(), c.dropped);
}

const ComboKeyCase kComboKeyCases[] = {
    {"DownWithNoneSelectsTheFirst", csDropDown, -1, VK_DOWN, 0, 0, true, false},
    {"DownSelectsTheNext", csDropDown, 2, VK_DOWN, 0, 3, true, false},
    {"UpSelectsTheOneBefore", csDropDown, 2, VK_UP, 0, 1, true, false},
    {"DownOnTheLastStays", csDropDown, 5, VK_DOWN, 0, 5, true, false},
    {"HomeIsTheEditsWithAnEdit", csDropDown, 2, VK_HOME, 0, 2, false, false},
    {"HomeSelectsTheFirstWithoutAnEdit", csDropDownList, 2, VK_HOME, 0, 0, true, false},
    {"EndSelectsTheLastWithoutAnEdit", csDropDownList, 2, VK_END, 0, 5, true, false},
    {"F4DropsTheListDown", csDropDown, 2, VK_F4, 0, 2, true, true},
    {"AltDownDropsTheListDown", csDropDownList, 2, VK_DOWN, ssAlt, 2, true, true},
    {"CtrlDownIsNotTheCombos", csDropDown, 2, VK_DOWN, ssCtrl, 2, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ComboKeys, ::testing::ValuesIn(kComboKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A dropped-down list takes Enter and Escape (the form's default and cancel buttons stay
// unclicked) and F4 or Alt+Up closes it, picking nothing.
TEST_F(ControlKeys, ADroppedDownListClosesByItsKeysBeforeTheFormsButtonsTakeThem) {
  TForm form(&app);
  auto* ok = new TButton(&form);
  ok->Default = true;
  ok->OnClick = Note("ok");
  auto* cancel = new TButton(&form);
  cancel->Cancel = true;
  cancel->OnClick = Note("cancel");
  auto* combo = new TComboBox(&form);
  combo->Items->Add(u"Product");
  combo->OnChange = Note("change");
  combo->SetFocus();
  for (auto [key, shift] : {std::pair<WORD, unsigned>{VK_RETURN, 0}, {VK_ESCAPE, 0}, {VK_F4, 0}, {VK_UP, ssAlt}}) {
    ASSERT_TRUE(UserActions::PressKey(form, VK_F4));
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(UserActions::PressKey(form, key, shift));
    EXPECT_FALSE(combo->DroppedDown()) << key;
  }
  EXPECT_TRUE(log.empty());
  // Closed, the form's buttons take them again.
  EXPECT_TRUE(UserActions::PressKey(form, VK_RETURN));
  EXPECT_EQ(log, std::vector<std::string>{"ok"});
}

// On a screen the list is shown dropped down, and the entry the person picks there is chosen as a
// click on it chooses it.
TEST_F(ControlKeys, TheListDroppedDownOnTheScreenChoosesTheEntryPickedThere) {
  RecordingScreen screen;
  app.ScreenLink = &screen;
  TForm form(&app);
  auto* combo = new TComboBox(&form);
  for (const char16_t* entry : {u"Product", u"Driver", u"Tools"}) combo->Items->Add(entry);
  combo->SetItemIndex(0);
  combo->OnChange = Note("change");
  combo->SetFocus();
  screen.pickEntry = 2;
  EXPECT_TRUE(UserActions::PressKey(form, VK_DOWN, ssAlt));
  EXPECT_TRUE(screen.droppedWhileShown);
  EXPECT_EQ(screen.controls, std::vector<TControl*>{combo});
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(log, std::vector<std::string>{"change"});
  // Left without a pick, nothing changes.
  screen.pickEntry = -1;
  EXPECT_TRUE(UserActions::PressKey(form, VK_F4));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(log.size(), 1u);
  app.ScreenLink = nullptr;
}

// ---- tab and page controls ----

// A form as the configuration editor is laid out: a tab control of Windows versions holding a
// step list and a page control of two step pages (an edit on each, the second page's first
// control a label), and an edit outside both.
struct PagesForm : TForm {
  TEdit* caption = new TEdit(this);
  TTabControl* tabs = new TTabControl(this);
  TListBox* steps = new TListBox(tabs);
  TPageControl* pages = new TPageControl(tabs);
  TTabSheet* info = new TTabSheet(this);
  TTabSheet* hidden = new TTabSheet(this);
  TTabSheet* next = new TTabSheet(this);
  TEdit* version = new TEdit(info);
  TLabel* label = new TLabel(next);
  TComboBox* nextStep = new TComboBox(next);
  PagesForm(TComponent* owner, std::vector<std::string>& log) : TForm(owner) {
    caption->TabOrder = 0;
    tabs->TabOrder = 1;
    steps->TabOrder = 0;
    pages->TabOrder = 1;
    for (const char16_t* tab : {u"XP32", u"Win7_64", u"98SE"}) tabs->Tabs->Add(tab);
    for (TTabSheet* sheet : {info, hidden, next}) sheet->SetPageControl(pages);
    hidden->TabVisible = false;
    tabs->OnChanging = [&log, this](TObject*, bool&) {
      log.push_back("tab changing " + std::to_string(tabs->TabIndex()));
    };
    tabs->OnChange = [&log, this](TObject*) { log.push_back("tab " + std::to_string(tabs->TabIndex())); };
    pages->OnChange = [&log, this](TObject*) { log.push_back("page " + std::to_string(pages->ActivePageIndex())); };
  }
};

struct PageKeyCase {
  const char* name;
  int focus;  // 0 the caption edit, 1 the step list, 2 the first page's edit, 3 the tab control, 4 the page control
  WORD key;
  unsigned shift;
  bool used;
  std::vector<std::string> fired;
  int focusAfter;  // as `focus`; 5 the second page's combo box
};

class PageKeys : public ControlKeys, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(PageKeys, ChangeTheNearestTabsThatHoldTheFocus) {
  const PageKeyCase& c = GetParam();
  PagesForm form(&app, log);
  form.tabs->SetTabIndex(1);
  const std::vector<TWinControl*> controls{form.caption, form.steps, form.version,
                                           form.tabs,    form.pages, form.nextStep};
  controls[static_cast<size_t>(c.focus)]->SetFocus();
  EXPECT_EQ(UserActions::PressKey(form, c.key, c.shift), c.used);
  EXPECT_EQ(log, c.fired);
  EXPECT_EQ(form.ActiveControl(), controls[static_cast<size_t>(c.focusAfter)]);
}

const PageKeyCase kPageKeyCases[] = {
    {"CtrlTabInTheStepListShowsTheNextWindowsTab", 1, VK_TAB, ssCtrl, true, {"tab changing 1", "tab 2"}, 1},
    {"CtrlShiftTabShowsTheTabBefore", 1, VK_TAB, ssCtrl | ssShift, true, {"tab changing 1", "tab 0"}, 1},
    {"CtrlPageDownShowsTheNextTab", 1, VK_NEXT, ssCtrl, true, {"tab changing 1", "tab 2"}, 1},
    {"CtrlPageUpShowsTheTabBefore", 1, VK_PRIOR, ssCtrl, true, {"tab changing 1", "tab 0"}, 1},
    {"CtrlTabOnAStepPageShowsTheNextShownPageAndFocusesItsFirstStop", 2, VK_TAB, ssCtrl, true, {"page 2"}, 5},
    {"CtrlTabOnTheFocusedTabControl", 3, VK_TAB, ssCtrl, true, {"tab changing 1", "tab 2"}, 3},
    {"CtrlTabOutsideAnyTabsIsNotUsed", 0, VK_TAB, ssCtrl, false, {}, 0},
    {"RightOnTheFocusedTabControl", 3, VK_RIGHT, 0, true, {"tab changing 1", "tab 2"}, 3},
    {"LeftOnTheFocusedTabControl", 3, VK_LEFT, 0, true, {"tab changing 1", "tab 0"}, 3},
    {"HomeOnTheFocusedTabControl", 3, VK_HOME, 0, true, {"tab changing 1", "tab 0"}, 3},
    {"EndOnTheFocusedTabControl", 3, VK_END, 0, true, {"tab changing 1", "tab 2"}, 3},
    {"RightOnTheFocusedPageControlSkipsAHiddenTab", 4, VK_RIGHT, 0, true, {"page 2"}, 4},
    {"LeftOnTheFirstPageStays", 4, VK_LEFT, 0, true, {}, 4},
    {"RightInTheStepListIsNotTheTabs", 1, VK_RIGHT, 0, false, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, PageKeys, ::testing::ValuesIn(kPageKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlKeys, CtrlTabGoesRoundAndBackAndARefusedChangeKeepsThePage) {
  PagesForm form(&app, log);
  form.version->SetFocus();
  // The page control goes round its shown pages: forward from the last to the first.
  for (int i = 0; i < 2; ++i) UserActions::PressKey(form, VK_TAB, ssCtrl);
  EXPECT_EQ(log, (std::vector<std::string>{"page 2", "page 0"}));
  EXPECT_EQ(form.ActiveControl(), form.version);
  UserActions::PressKey(form, VK_TAB, ssCtrl | ssShift);
  EXPECT_EQ(form.pages->ActivePage(), form.next);
  // A change that OnChanging refuses: the key is used, nothing changes.
  form.pages->OnChanging = [](TObject*, bool& allow) { allow = false; };
  log.clear();
  EXPECT_TRUE(UserActions::PressKey(form, VK_TAB, ssCtrl));
  EXPECT_EQ(form.pages->ActivePage(), form.next);
  EXPECT_TRUE(log.empty());
}

// ---- popup menus ----

struct MenuForm : TForm {
  TListBox* list = new TListBox(this);
  TEdit* edit = new TEdit(this);
  TPopupMenu* menu = new TPopupMenu(this);
  TMenuItem* rename;
  explicit MenuForm(TComponent* owner) : TForm(owner) {
    list->Items->Add(u"Product");
    list->PopupMenu = menu;
    rename = menu->Add(u"Rename", u"RenameItem");
  }
};

struct MenuKeyCase {
  const char* name;
  WORD key;
  unsigned shift;
  bool opens;
};

class PopupMenuKeys : public ControlKeys, public ::testing::WithParamInterface<MenuKeyCase> {};

TEST_P(PopupMenuKeys, OpenTheFocusedControlsMenuAndRunTheItemPickedOnTheScreen) {
  const MenuKeyCase& c = GetParam();
  RecordingScreen screen;
  app.ScreenLink = &screen;
  MenuForm form(&app);
  form.menu->OnPopup = Note("popup");
  form.rename->OnClick = Note("rename");
  screen.pickItem = form.rename;
  form.list->SetFocus();
  EXPECT_EQ(UserActions::PressKey(form, c.key, c.shift), c.opens);
  if (c.opens) {
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "rename"}));
    EXPECT_EQ(form.menu->PopupComponent, form.list);
    EXPECT_EQ(screen.controls, std::vector<TControl*>{form.list});
  } else {
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(screen.menus.empty());
  }
  app.ScreenLink = nullptr;
}

const MenuKeyCase kMenuKeyCases[] = {
    {"ShiftF10", VK_F10, ssShift, true},
    {"MenuKey", VK_APPS, 0, true},
    {"F10Alone", VK_F10, 0, false},
    {"CtrlF10", VK_F10, ssCtrl, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PopupMenuKeys, ::testing::ValuesIn(kMenuKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlKeys, TheMenuKeyOpensTheMenuOfTheControlHoldingTheFocusAndNoneWhereThereIsNone) {
  MenuForm form(&app);
  // Headless, the menu opens (its OnPopup runs) and no item is picked.
  form.menu->OnPopup = Note("popup");
  auto* holder = new TGroupBox(&form);
  holder->PopupMenu = form.menu;
  auto* inside = new TEdit(holder);
  inside->SetFocus();
  EXPECT_TRUE(UserActions::PressKey(form, VK_APPS));
  EXPECT_EQ(form.menu->PopupComponent, holder);
  EXPECT_EQ(log, std::vector<std::string>{"popup"});
  // An edit with no menu, in no control with one.
  form.edit->SetFocus();
  EXPECT_FALSE(UserActions::PressKey(form, VK_F10, ssShift));
  // A disabled list opens nothing.
  form.list->SetFocus();
  form.list->Enabled = false;
  EXPECT_FALSE(UserActions::PressKey(form, VK_APPS));
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
