/*
 * These tests check which change events the controls fire when code changes them and when a script
 * driver acts as the user, along with the rules for radio groups, list selection, reachability and
 * first selection. Board builds one form with one control of each kind and wires every event to
 * append a name to a shared log. It then clears the log, so firings during setup are not counted.
 * FiringRules runs each case on two fresh Boards, one changed by code and one through the driver,
 * and compares each log. The other tests drive a single Board directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/forms/StdCtrls.h"

using namespace forms;

namespace {

// A form with one control of each kind whose events matter, every event written to a log.
struct Board {
  // Members are initialized in declaration order, so app exists when form is created with its
  // address.
  TApplication app;
  TScriptDriver driver;
  TForm* form = new TForm(&app);
  std::vector<std::string> log;

  // The handler captures this, so it writes into the log of the Board that made it.
  TNotifyEvent Note(const char* what) {
    return [this, what](TObject*) { log.push_back(what); };
  }
  TTabChangingEvent Changing(const char* what) {
    return [this, what](TObject*, bool&) { log.push_back(what); };
  }

  // These run after form's initializer because of declaration order. Placed above form, they would
  // be given a pointer that is not yet set.
  TEdit* edit = new TEdit(form);
  TMemo* memo = new TMemo(form);
  TCheckBox* check = new TCheckBox(form);
  TRadioButton* radio1 = new TRadioButton(form);
  TRadioButton* radio2 = new TRadioButton(form);
  TComboBox* combo = new TComboBox(form);
  TListBox* list = new TListBox(form);
  TTabControl* tabs = new TTabControl(form);
  TPageControl* pages = new TPageControl(form);
  TTabSheet* page1 = new TTabSheet(form);
  TTabSheet* page2 = new TTabSheet(form);
  TListView* view = new TListView(form);

  Board() {
    edit->OnChange = Note("edit.change");
    memo->OnChange = Note("memo.change");
    check->OnClick = Note("check.click");
    radio1->OnClick = Note("radio1.click");
    radio2->OnClick = Note("radio2.click");
    // Checking radio1 here fires radio1.click, as RadioButtonChecked shows for radio2. The clear
    // at the end drops that entry.
    radio1->SetChecked(true);
    combo->Items->Add(u"a");
    combo->Items->Add(u"b");
    combo->OnClick = Note("combo.click");
    combo->OnChange = Note("combo.change");
    list->Items->Add(u"a");
    list->Items->Add(u"b");
    list->OnClick = Note("list.click");
    tabs->Tabs->Add(u"a");
    tabs->Tabs->Add(u"b");
    tabs->OnChanging = Changing("tabs.changing");
    tabs->OnChange = Note("tabs.change");
    page1->SetPageControl(pages);
    page2->SetPageControl(pages);
    pages->OnChanging = Changing("pages.changing");
    pages->OnChange = Note("pages.change");
    view->ViewStyle = vsReport;
    // This row is added before OnChange is set, so adding it logs nothing.
    view->Items->Add();
    view->OnChange = [this](TObject*, TListItem* item, TItemChange) {
      log.push_back("view.change." + std::to_string(item->Index()));
    };
    log.clear();
  }
};

struct FiringCase {
  const char* name;
  std::function<void(Board&)> byCode;
  std::vector<std::string> codeFires;
  std::function<void(Board&)> byUser;
  std::vector<std::string> userFires;
};

class FiringRules : public ::testing::TestWithParam<FiringCase> {};

// Each half uses its own Board, so state left by the code change cannot affect the user action.
TEST_P(FiringRules, CodeChangeVersusUserAction) {
  const FiringCase& c = GetParam();
  {
    Board board;
    c.byCode(board);
    EXPECT_EQ(board.log, c.codeFires) << "by code";
  }
  {
    Board board;
    c.byUser(board);
    EXPECT_EQ(board.log, c.userFires) << "by the user";
    // A user action must also leave nothing in the application's MessageLog.
    EXPECT_TRUE(board.app.MessageLog.empty());
  }
}

// Edits, memos, check boxes and radio buttons fire the same events by code and by the user. Combo,
// list, tab and page selection fire only for the user. Setting an unchanged value fires nothing
// either way. In ListViewRow, adding a row (index 1) and then a sub item logs two changes for that
// row.
const FiringCase kFiringCases[] = {
    {"EditText",
     [](Board& b) { b.edit->SetText(u"x"); },
     {"edit.change"},
     [](Board& b) { b.driver.Type(*b.edit, u"x"); },
     {"edit.change"}},
    {"EditSameText", [](Board& b) { b.edit->SetText(u""); }, {}, [](Board& b) { b.driver.Type(*b.edit, u""); }, {}},
    {"MemoLines",
     [](Board& b) { b.memo->Lines->Add(u"x"); },
     {"memo.change"},
     [](Board& b) { b.driver.Type(*b.memo, u"x"); },
     {"memo.change"}},
    {"MemoLinesBatch",
     [](Board& b) {
       // Two lines added inside BeginUpdate and EndUpdate give one memo.change, the same as typing
       // two lines.
       b.memo->Lines->BeginUpdate();
       b.memo->Lines->Add(u"x");
       b.memo->Lines->Add(u"y");
       b.memo->Lines->EndUpdate();
     },
     {"memo.change"},
     [](Board& b) { b.driver.Type(*b.memo, u"x\ny"); },
     {"memo.change"}},
    {"CheckBoxState",
     [](Board& b) { b.check->SetChecked(true); },
     {"check.click"},
     [](Board& b) { b.driver.Click(*b.check); },
     {"check.click"}},
    {"CheckBoxSameState",
     [](Board& b) { b.check->SetChecked(false); },
     {},
     [](Board& b) { b.driver.Check(*b.check, false); },
     {}},
    {"RadioButtonChecked",
     [](Board& b) { b.radio2->SetChecked(true); },
     {"radio2.click"},
     [](Board& b) { b.driver.Click(*b.radio2); },
     {"radio2.click"}},
    {"RadioButtonAlreadyChecked",
     [](Board& b) { b.radio1->SetChecked(true); },
     {},
     [](Board& b) { b.driver.Click(*b.radio1); },
     {}},
    {"ComboBoxIndex",
     [](Board& b) { b.combo->SetItemIndex(1); },
     {},
     [](Board& b) { b.driver.Select(*b.combo, 1); },
     {"combo.click", "combo.change"}},
    {"ComboBoxText",
     [](Board& b) { b.combo->SetText(u"b"); },
     {},
     [](Board& b) { b.driver.Type(*b.combo, u"b"); },
     {"combo.change"}},
    {"ListBoxIndex",
     [](Board& b) { b.list->SetItemIndex(1); },
     {},
     [](Board& b) { b.driver.Select(*b.list, 1); },
     {"list.click"}},
    {"TabControlIndex",
     [](Board& b) { b.tabs->SetTabIndex(1); },
     {},
     [](Board& b) { b.driver.Select(*b.tabs, 1); },
     {"tabs.changing", "tabs.change"}},
    {"PageControlPage",
     [](Board& b) { b.pages->SetActivePage(b.page2); },
     {},
     [](Board& b) { b.driver.Select(*b.pages, 1); },
     {"pages.changing", "pages.change"}},
    {"ListViewRow",
     [](Board& b) { b.view->Items->Add()->SubItems->Add(u"x"); },
     {"view.change.1", "view.change.1"},
     [](Board& b) { b.driver.Select(*b.view, 0); },
     {"view.change.0"}},
};

INSTANTIATE_TEST_SUITE_P(Table, FiringRules, ::testing::ValuesIn(kFiringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// inGroup is owned by the form but parented to the group box. Checking it leaves radio1 checked.
// Checking radio2 then unchecks radio1 but not inGroup.
TEST(Controls, RadioButtonsExcludeEachOtherWithinTheirParentOnly) {
  Board b;
  auto* group = new TGroupBox(b.form);
  auto* inGroup = new TRadioButton(b.form);
  inGroup->SetParent(group);
  inGroup->SetChecked(true);
  EXPECT_TRUE(b.radio1->Checked());
  b.radio2->SetChecked(true);
  EXPECT_FALSE(b.radio1->Checked());
  EXPECT_TRUE(inGroup->Checked());
}

TEST(Controls, ListSelectionFollowsItsEntryAndGoesWithIt) {
  Board b;
  auto& items = *b.list->Items;
  // Trace: the insert at 0 moves "b" to 2, and deleting row 0 brings it back to 1.
  b.list->SetItemIndex(1);  // "b"
  items.Insert(0, u"first");
  EXPECT_EQ(b.list->ItemIndex(), 2);
  items.Delete(0);
  EXPECT_EQ(b.list->ItemIndex(), 1);
  // Refilled in one batch, as a list is refreshed: nothing stays selected.
  b.list->BeginUpdate();
  items.Clear();
  items.Add(u"a");
  items.Add(u"b");
  b.list->EndUpdate();
  EXPECT_EQ(b.list->ItemIndex(), -1);
  // The list has two entries, so index 5 is refused and the selection stays at -1.
  b.list->SetItemIndex(5);
  EXPECT_EQ(b.list->ItemIndex(), -1);
}

// A second row is added, giving rows 0 and 1. Row 0 is selected by code, and the log is cleared so
// only the driver's change is seen.
TEST(Controls, ListViewSelectionReportsTheOldRowThenTheNew) {
  Board b;
  b.view->Items->Add();
  b.view->SetSelected(b.view->Items->Item(0));
  b.log.clear();
  b.driver.Select(*b.view, 1);
  EXPECT_EQ(b.log, (std::vector<std::string>{"view.change.0", "view.change.1"}));
  EXPECT_EQ(b.view->Selected(), b.view->Items->Item(1));
  b.view->Items->Clear();
  EXPECT_EQ(b.view->Selected(), nullptr);
}

// Each refused action throws EScriptError and logs nothing. The button is disabled through its
// group box. The selected page is hidden. The edit is read-only. Index 2 is beyond the list's two
// entries.
TEST(Controls, TheUserCannotReachHiddenOrDisabledControls) {
  Board b;
  auto* group = new TGroupBox(b.form);
  auto* button = new TButton(b.form);
  button->SetParent(group);
  group->Enabled = false;
  EXPECT_THROW(b.driver.Click(*button), EScriptError);
  group->Enabled = true;
  b.page2->TabVisible = false;
  EXPECT_THROW(b.driver.Select(*b.pages, 1), EScriptError);
  b.edit->ReadOnly = true;
  EXPECT_THROW(b.driver.Type(*b.edit, u"x"), EScriptError);
  EXPECT_THROW(b.driver.Select(*b.list, 2), EScriptError);
  EXPECT_TRUE(b.log.empty());
}

TEST(Controls, FirstTabAndFirstPageAreSelected) {
  Board b;
  EXPECT_EQ(b.tabs->TabIndex(), 0);
  EXPECT_EQ(b.pages->ActivePage(), b.page1);
  // With no tabs left, TabIndex becomes -1.
  b.tabs->Tabs->Clear();
  EXPECT_EQ(b.tabs->TabIndex(), -1);
  // Deleting the active page makes the remaining page active and moves its index to 0.
  delete b.page1;
  EXPECT_EQ(b.pages->ActivePage(), b.page2);
  EXPECT_EQ(b.page2->PageIndex(), 0);
}

}  // namespace
