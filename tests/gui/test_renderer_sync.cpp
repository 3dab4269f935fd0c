// The renderer against a virtual X server: the font mapping, a form's widgets brought up to date
// from its controls, the person's actions reaching the program as the scripted driver's do, keys,
// and the loop that wakes for the display and for its own queue together.
// First: the toolkit's X headers define None, a name that the test framework uses.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Window.H>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gui/Display.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Renderer.h"
#include "platform/gui/ScreenDialogs.h"
#include "platform/gui/Widgets.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Thread.h"
#include "tests/support/TempMachine.h"

using namespace forms;

namespace {

// ---- font mapping -----------------------------------------------------------------------

struct FontCase {
  // The font name as a form gives it, matched without regard to case (see the "ms sans serif" row
  // below).
  const char16_t* name;
  // Points for a positive size: 8 points at 96 dots per inch is 8*96/72 = 10.67, expected as 11
  // pixels. The table also expects -13 to give 13 pixels and 0 to give the same 11 as 8 points.
  int size;
  bool bold;
  // The installed family that FamilyFor should name, and that the registered face should carry
  // after its style letter.
  const char* family;
  int pixels;
};

class FontMapping : public ::testing::TestWithParam<FontCase> {};

// The expected family is checked on FamilyFor by the name alone, while the size and face come from
// the whole TFont through MapFont.
TEST_P(FontMapping, GivesTheInstalledFamilyAtTheSizeIn96DotsPerInch) {
  const FontCase& c = GetParam();
  TFont font;
  font.Name = c.name;
  font.Size = c.size;
  font.Bold = c.bold;
  gui::TFontChoice choice = gui::MapFont(font);
  EXPECT_STREQ(gui::FamilyFor(c.name), c.family);
  EXPECT_EQ(choice.Size, c.pixels);
  // The face is registered under the family, its first letter saying the style.
  std::string face = Fl::get_font(choice.Face);
  EXPECT_EQ(face.substr(1), c.family);
  EXPECT_EQ(face[0], c.bold ? 'B' : ' ');
}

// Three sans serif names share one condensed family, Courier New maps to the mono family, and
// Times New Roman to the serif condensed one.
INSTANTIATE_TEST_SUITE_P(Table, FontMapping,
                         ::testing::Values(FontCase{u"MS Sans Serif", 8, false, "DejaVu Sans Condensed", 11},
                                           FontCase{u"Tahoma", 8, true, "DejaVu Sans Condensed", 11},
                                           FontCase{u"ms sans serif", 10, false, "DejaVu Sans Condensed", 13},
                                           FontCase{u"Courier New", 9, false, "DejaVu Sans Mono", 12},
                                           FontCase{u"Times New Roman", 12, true, "DejaVu Serif Condensed", 16},
                                           FontCase{u"Arial", -13, false, "DejaVu Sans Condensed", 13},
                                           FontCase{u"Arial", 0, false, "DejaVu Sans Condensed", 11}));

// ---- the renderer -----------------------------------------------------------------------

// A form with one control of each kind that the person acts on, every event noted in `log`.
struct Sample : TForm {
  // A reference to a vector owned by the caller, which must outlive the form; two Samples with
  // different sinks let one test compare their events.
  std::vector<std::string>& log;
  TButton* button = new TButton(this);
  TCheckBox* check = new TCheckBox(this);
  TGroupBox* group = new TGroupBox(this);
  // The radio buttons are owned by the group box, so their bounds are relative to it and their
  // widgets are expected inside its widget.
  TRadioButton* radio1 = new TRadioButton(group);
  TRadioButton* radio2 = new TRadioButton(group);
  TEdit* edit = new TEdit(this);
  TListBox* list = new TListBox(this);
  TComboBox* combo = new TComboBox(this);
  TCheckListBox* checks = new TCheckListBox(this);
  TTabControl* tabs = new TTabControl(this);
  TListView* view = new TListView(this);

  // Captures the label by value, so the temporary string passed in may go once the handler is
  // made.
  TNotifyEvent Note(std::string what) {
    return [this, what](TObject*) { log.push_back(what); };
  }

  Sample(TComponent* owner, std::vector<std::string>& sink) : TForm(owner), log(sink) {
    Caption = u"Sample Form";
    ClientWidth = 400;
    ClientHeight = 300;
    button->SetBounds(44, 260, 75, 25);
    button->Caption = u"Install";
    button->OnClick = Note("button");
    check->SetBounds(8, 8, 120, 17);
    check->Caption = u"Check";
    check->OnClick = Note("check");
    group->SetBounds(150, 8, 200, 70);
    group->Caption = u"Group";
    radio1->SetBounds(8, 20, 80, 17);
    radio1->OnClick = Note("radio1");
    radio2->SetBounds(8, 40, 80, 17);
    radio2->OnClick = Note("radio2");
    edit->SetBounds(8, 30, 120, 21);
    // Logs the text as well as the event, so the screen and the scripted driver must leave the
    // same contents behind.
    edit->OnChange = [this](TObject*) { log.push_back("edit " + rtl::ToUtf8(edit->Text())); };
    list->SetBounds(8, 90, 120, 60);
    list->Items->Add(u"one");
    list->Items->Add(u"two");
    list->OnClick = [this](TObject*) { log.push_back("list " + std::to_string(list->ItemIndex())); };
    combo->SetBounds(150, 90, 120, 21);
    // A drop-down list style is expected to give an Fl_Choice, while a combo box left at its
    // default style gets an Fl_Input_Choice (see the next test).
    combo->Style = csDropDownList;
    combo->Items->Add(u"a");
    combo->Items->Add(u"b");
    combo->Items->Add(u"c");
    combo->OnClick = Note("combo click");
    combo->OnChange = [this](TObject*) { log.push_back("combo " + std::to_string(combo->ItemIndex())); };
    checks->SetBounds(8, 160, 120, 60);
    checks->Items->Add(u"x");
    checks->Items->Add(u"y");
    // Logs only item 1's mark as 0 or 1, which is the item both drivers toggle.
    checks->OnClickCheck = [this](TObject*) { log.push_back("checks " + std::to_string(checks->Checked(1))); };
    checks->OnClick = [this](TObject*) { log.push_back("checks row " + std::to_string(checks->ItemIndex())); };
    tabs->SetBounds(150, 120, 200, 40);
    tabs->Tabs->Add(u"First");
    tabs->Tabs->Add(u"Second");
    // Changing is logged before Change; the allow flag is left as it comes.
    tabs->OnChanging = [this](TObject*, bool&) { log.push_back("tabs changing"); };
    tabs->OnChange = [this](TObject*) { log.push_back("tabs " + std::to_string(tabs->TabIndex())); };
    view->SetBounds(150, 170, 200, 80);
    view->ViewStyle = vsReport;
    view->Columns->Add()->Caption = u"Name";
    for (const char16_t* row : {u"r0", u"r1"}) view->Items->Add()->SetCaption(row);
    // Only state changes are logged, each as the row's caption with + when selected and - when
    // not, so a selection moving between rows shows both.
    view->OnChange = [this](TObject*, TListItem* item, TItemChange change) {
      if (change == ctState) log.push_back("view " + rtl::ToUtf8(item->Caption()) + (item->Selected() ? "+" : "-"));
    };
  }
};

// Every test here skips without an X display; the renderer is built on the fixture's own
// application.
class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gui::OpenDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    screen = std::make_unique<gui::TScreenRenderer>(app);
  }
  // Releases the renderer before the test's forms and the application go.
  void TearDown() override { screen.reset(); }

  template <class W>
  W& Widget(const TControl& control) {
    auto* widget = dynamic_cast<W*>(screen->WidgetOf(control));
    // A missing widget or one of another kind ends the test with the control's name instead of a
    // null reference.
    if (!widget) throw std::runtime_error("no widget of that kind for " + rtl::ToUtf8(control.Name));
    return *widget;
  }

  // Declared before the renderer, which is handed it in SetUp.
  TApplication app;
  std::unique_ptr<gui::TScreenRenderer> screen;
  std::vector<std::string> log;
};

TEST_F(Renderer, ShowsAFormAsAWindowOfItsClientSizeWithEachControlInItsParentsClientArea) {
  Sample form(&app, log);
  form.button->Font.Name = u"Tahoma";
  form.button->Font.Bold = true;
  form.Show();
  // The window exists only after a Sync; Show alone changes the form, not the screen.
  screen->Sync();
  Fl_Window* window = screen->WindowOf(form);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->shown());
  EXPECT_EQ(window->w(), 400);
  EXPECT_EQ(window->h(), 300);
  EXPECT_STREQ(window->label(), "Sample Form");
  auto& button = Widget<Fl_Button>(*form.button);
  // The button's widget bounds equal the control's own, since the form's client area starts at the
  // window's origin.
  EXPECT_EQ((std::array{button.x(), button.y(), button.w(), button.h()}), (std::array{44, 260, 75, 25}));
  EXPECT_STREQ(button.label(), "Install");
  gui::TFontChoice font = gui::MapFont(form.button->Font);
  EXPECT_EQ(button.labelfont(), font.Face);
  EXPECT_EQ(button.labelsize(), font.Size);
  // A radio button inside the group box sits at the box's place plus its own.
  auto& radio = Widget<Fl_Button>(*form.radio2);
  // The group box is at (150, 8) and the radio at (8, 40) in it, so the widget is at 150+8 = 158
  // and 8+40 = 48.
  EXPECT_EQ(radio.x(), 158);
  EXPECT_EQ(radio.y(), 48);
  EXPECT_EQ(radio.parent(), screen->WidgetOf(*form.group));
}

// FLTK draws a menu's entries in its own default size unless told otherwise.
TEST_F(Renderer, DropDownsListTheirEntriesInTheFormsFont) {
  Sample form(&app, log);
  auto* typed = new TComboBox(&form);
  typed->SetBounds(150, 260, 120, 21);
  typed->Items->Add(u"step");
  form.Show();
  screen->Sync();
  const gui::TFontChoice font = gui::MapFont(form.combo->Font);
  auto& listed = Widget<Fl_Choice>(*form.combo);
  // The typed combo's entries live in the menu button inside its Fl_Input_Choice.
  Fl_Menu_Button& menu = *Widget<Fl_Input_Choice>(*typed).menubutton();
  // Both the menu's text font and each entry's own label font are checked, because FLTK menu items
  // carry their own label font and size.
  for (Fl_Menu_* entries : {static_cast<Fl_Menu_*>(&listed), static_cast<Fl_Menu_*>(&menu)}) {
    EXPECT_EQ(entries->textsize(), font.Size);
    EXPECT_EQ(entries->textfont(), font.Face);
    ASSERT_NE(entries->menu(), nullptr);
    EXPECT_EQ(entries->menu()[0].labelsize(), font.Size);
    EXPECT_EQ(entries->menu()[0].labelfont(), font.Face);
  }
}

TEST_F(Renderer, ShowsAChangeFromTheProgramAtTheNextSync) {
  Sample form(&app, log);
  form.Show();
  screen->Sync();
  form.Caption = u"Renamed";
  form.button->Caption = u"Uninstall";
  form.button->Enabled = false;
  form.check->Visible = false;
  form.group->Left = 160;
  form.edit->SetText(u"typed by code");
  form.list->Items->Add(u"three");
  form.list->SetItemIndex(2);
  form.combo->SetItemIndex(1);
  form.checks->SetChecked(1, true);
  form.radio2->SetChecked(true);
  form.view->SetSelected(form.view->Items->Item(1));
  screen->Sync();
  EXPECT_STREQ(screen->WindowOf(form)->label(), "Renamed");
  EXPECT_STREQ(Widget<Fl_Button>(*form.button).label(), "Uninstall");
  EXPECT_FALSE(Widget<Fl_Button>(*form.button).active());
  EXPECT_FALSE(Widget<Fl_Button>(*form.check).visible());
  // The group box moved to Left 160, so the radio inside it is at 160+8 = 168.
  EXPECT_EQ(Widget<Fl_Button>(*form.radio2).x(), 168);  // moved with its group box
  EXPECT_EQ(Widget<Fl_Button>(*form.radio2).value(), 1);
  EXPECT_STREQ(Widget<Fl_Input>(*form.edit).value(), "typed by code");
  auto& list = Widget<Fl_Browser>(*form.list);
  EXPECT_EQ(list.size(), 3);
  // Fl_Browser counts lines from 1, so ItemIndex 2 shows as value 3, while Fl_Choice below counts
  // from 0 and shows ItemIndex 1 as 1.
  EXPECT_EQ(list.value(), 3);
  EXPECT_EQ(Widget<Fl_Choice>(*form.combo).value(), 1);
  EXPECT_EQ(Widget<gui::CheckListWidget>(*form.checks).Marks, (std::vector<bool>{false, true}));

  // A control that comes gets its widget; a hidden form loses its window.
  auto* late = new TButton(&form);
  late->SetBounds(200, 260, 75, 25);
  late->Caption = u"Late";
  screen->Sync();
  EXPECT_STREQ(Widget<Fl_Button>(*late).label(), "Late");
  form.Hide();
  screen->Sync();
  EXPECT_EQ(screen->WindowOf(form), nullptr);
}

TEST_F(Renderer, KeepsTextThePersonTypesAsTypedUnlessTheProgramChangesIt) {
  Sample form(&app, log);
  auto* memo = new TMemo(&form);
  memo->SetBounds(8, 230, 120, 40);
  // The handler rewrites the text from within the change event, a program change made while the
  // person's typing is being taken.
  form.edit->OnChange = [&](TObject*) { form.edit->SetText(rtl::UpperCase(form.edit->Text())); };
  form.Show();
  screen->Sync();
  auto& lines = Widget<Fl_Input_>(*memo);
  lines.value("first\n");
  lines.do_callback();
  auto& edit = Widget<Fl_Input>(*form.edit);
  edit.value("abc");
  edit.do_callback();
  screen->Sync();
  // The trailing new line is kept in the widget although the memo's Lines counts only one line.
  EXPECT_STREQ(lines.value(), "first\n");  // the new line the person is on stays
  EXPECT_EQ(memo->Lines->Count(), 1);
  EXPECT_STREQ(edit.value(), "ABC");  // the program's own change shows
}

// What the person does on the screen, and the same done by the scripted driver.
struct ActionCase {
  const char* name;
  std::function<void(Sample&, gui::TScreenRenderer&)> onScreen;
  std::function<void(Sample&, TScriptDriver&)> scripted;
};

class PersonsActions : public Renderer, public ::testing::WithParamInterface<ActionCase> {};

// The scripted form is never shown; its events go to scriptedLog before the shown form is made.
TEST_P(PersonsActions, ReachTheProgramAsTheScriptedDriversDo) {
  TScriptDriver driver;
  std::vector<std::string> scriptedLog;
  Sample scripted(&app, scriptedLog);
  GetParam().scripted(scripted, driver);

  Sample form(&app, log);
  form.Show();
  screen->Sync();
  GetParam().onScreen(form, *screen);
  screen->Sync();
  EXPECT_EQ(log, scriptedLog);
  // A case where neither side logged anything would pass the comparison, so the log must also be
  // non-empty.
  EXPECT_FALSE(log.empty());
}

// A free function because the table's lambdas have no fixture; it dereferences the cast as it
// comes.
template <class W>
W& On(gui::TScreenRenderer& screen, const TControl& control) {
  return *dynamic_cast<W*>(screen.WidgetOf(control));
}

const ActionCase kActions[] = {
    {"Click", [](Sample& f, auto& s) { On<Fl_Button>(s, *f.button).do_callback(); },
     [](Sample& f, TScriptDriver& d) { d.Click(*f.button); }},
    {"CheckBox",
     [](Sample& f, auto& s) {
       // The value is set before the callback runs, as it would be after a real click on the
       // widget.
       auto& box = On<Fl_Button>(s, *f.check);
       box.value(1);
       box.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Check(*f.check); }},
    {"RadioButton",
     [](Sample& f, auto& s) {
       auto& radio = On<Fl_Button>(s, *f.radio2);
       radio.value(1);
       radio.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Check(*f.radio2); }},
    {"Edit",
     [](Sample& f, auto& s) {
       auto& input = On<Fl_Input>(s, *f.edit);
       input.value("abc");
       input.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Type(*f.edit, u"abc"); }},
    {"ListBox",
     [](Sample& f, auto& s) {
       auto& list = On<Fl_Browser>(s, *f.list);
       list.value(2);
       list.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Select(*f.list, 1); }},
    {"ComboBox",
     [](Sample& f, auto& s) {
       auto& choice = On<Fl_Choice>(s, *f.combo);
       // Fl_Choice counts from 0, so value 2 is the third entry, matching Select index 2.
       choice.value(2);
       choice.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Select(*f.combo, 2); }},
    {"CheckListBoxMark", [](Sample& f, auto& s) { On<gui::CheckListWidget>(s, *f.checks).OnToggle(1); },
     [](Sample& f, TScriptDriver& d) { d.ToggleCheck(*f.checks, 1); }},
    {"CheckListBoxRow",
     [](Sample& f, auto& s) {
       auto& checks = On<gui::CheckListWidget>(s, *f.checks);
       checks.value(2);
       checks.do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Select(*f.checks, 1); }},
    {"TabControl",
     [](Sample& f, auto& s) {
       // The tab control's widget is a group whose first child is the tab strip; picking tab 1
       // should give changing then "tabs 1".
       auto& group = On<Fl_Group>(s, *f.tabs);
       auto* strip = dynamic_cast<gui::TabStripWidget*>(group.child(0));
       strip->OnPick(1);
     },
     [](Sample& f, TScriptDriver& d) { d.Select(*f.tabs, 1); }},
    {"ListView",
     [](Sample& f, auto& s) {
       auto& group = On<Fl_Group>(s, *f.view);
       auto* rows = dynamic_cast<Fl_Browser*>(group.child(1));
       rows->value(2);
       rows->do_callback();
     },
     [](Sample& f, TScriptDriver& d) { d.Select(*f.view, 1); }},
};

INSTANTIATE_TEST_SUITE_P(Table, PersonsActions, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

// A key as X delivers it to the focused window.
void PressKey(Fl_Window& window, int key) {
  // Sets FLTK's event globals by hand and dispatches the key to the window, with no modifiers and
  // no typed text, so only the key code counts.
  Fl::e_keysym = key;
  Fl::e_state = 0;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  Fl::handle(FL_KEYBOARD, &window);
}

TEST_F(Renderer, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
  Sample form(&app, log);
  auto* cancel = new TButton(&form);
  cancel->SetBounds(300, 260, 75, 25);
  cancel->Cancel = true;
  cancel->OnClick = form.Note("cancel");
  form.button->Default = true;
  form.Show();
  screen->Sync();
  Fl_Window& window = *screen->WindowOf(form);
  // Enter clicks the default button and Escape the cancel button, logged in that order as "button"
  // then "cancel".
  PressKey(window, FL_Enter);
  PressKey(window, FL_Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"button", "cancel"}));
  // Escape with no cancel button leaves the window open.
  cancel->Cancel = false;
  PressKey(window, FL_Escape);
  screen->Sync();
  // The form stays shown once nothing is the cancel button.
  EXPECT_TRUE(form.Visible);
}

TEST_F(Renderer, KeyPreviewGivesTheFormEveryKeyFirst) {
  Sample form(&app, log);
  form.KeyPreview = true;
  form.button->Default = true;
  // 'a' is expected as 65 and Enter as 13; setting Enter to 0 takes it, so the default button's
  // "button" never appears in the log.
  form.OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    log.push_back("key " + std::to_string(key));
    if (key == VK_RETURN) key = 0;  // taken: the default button gets nothing
  };
  form.Show();
  screen->Sync();
  PressKey(*screen->WindowOf(form), 'a');
  PressKey(*screen->WindowOf(form), FL_Enter);
  EXPECT_EQ(log, (std::vector<std::string>{"key 65", "key 13"}));
}

TEST_F(Renderer, TheLoopWakesForPostedMessagesAndSynchroniseCallsFromAnotherThread) {
  // A message number of the test's own, handled only by this form.
  constexpr UINT WM_PING = 0x8123;
  Sample form(&app, log);
  bool pinged = false, synchronised = false;
  form.SetMessageHandler(WM_PING, [&](TMessage&) { pinged = true; });
  form.Show();
  HWND handle = form.Handle();
  // The worker captures the window handle by value and not the form, so it only posts and
  // synchronises.
  std::thread worker([&synchronised, handle] {
    rtl::TThread::Synchronize(nullptr, [&synchronised] { synchronised = true; });
    win::PostMessage(handle, WM_PING, 0, 0);
  });
  // HandleMessage waits on the display and the queue together: it returns for each piece of work.
  while (!pinged) app.HandleMessage();
  // Joined before the flag is read, so the worker has finished.
  worker.join();
  EXPECT_TRUE(synchronised);
  EXPECT_NE(screen->WindowOf(form), nullptr);
}

// ---- dialogs ----------------------------------------------------------------------------

// Keys for the dialog that the next nested loop shows: they come as a posted message, which the
// dialog's own loop serves once the dialog is up.
struct DialogKeys : TForm {
  // A message number of the test's own, different from the one above.
  static constexpr UINT WM_KEYS = 0x8124;
  // The message is posted at once from the constructor, so it waits in the queue until the next
  // dialog's loop serves it.
  DialogKeys(TComponent* owner, std::vector<int> keys, std::string typed = {}) : TForm(owner) {
    SetMessageHandler(WM_KEYS, [keys, typed](TMessage&) {
      // The dialog that is up is found as FLTK's modal window.
      Fl_Window* dialog = Fl::modal();
      ASSERT_NE(dialog, nullptr);
      // Only the dialog's direct children are filled, and only when typed text is given.
      for (int i = 0; !typed.empty() && i < dialog->children(); ++i)
        if (auto* input = dynamic_cast<Fl_Input*>(dialog->child(i))) input->value(typed.c_str());
      // Keys go to the dialog window in order, each through PressKey.
      for (int key : keys) PressKey(*dialog, key);
    });
    win::PostMessage(Handle(), WM_KEYS, 0, 0);
  }
};

struct BoxCase {
  const char* name;
  UINT flags;
  std::vector<int> keys;
  // The value the message box is expected to return.
  int answer;
};

class MessageBoxes : public Renderer, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, AnswerEnterWithTheFirstButtonAndEscapeWithCancel) {
  DialogKeys keys(&app, GetParam().keys);
  // After the answer no modal window may be left up.
  EXPECT_EQ(Application->MessageBox(u"Restart now?", u"Vornel", GetParam().flags), GetParam().answer);
  EXPECT_EQ(Fl::modal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxes,
    ::testing::Values(BoxCase{"YesNoEnter", MB_YESNO, {FL_Enter}, IDYES},
                      BoxCase{"OkCancelEscape", MB_OKCANCEL, {FL_Escape}, IDCANCEL},
                      // Enter clicks the button that Tab gave the focus.
                      BoxCase{"YesNoTabThenEnter", MB_YESNO, {FL_Tab, FL_Enter}, IDNO},
                      BoxCase{"OkEscape", MB_OK, {FL_Escape}, IDOK},
                      // Yes/No has no Cancel: Escape does nothing, Enter answers.
                      BoxCase{"YesNoEscapeThenEnter", MB_YESNO | MB_ICONQUESTION, {FL_Escape, FL_Enter}, IDYES}),
    [](const auto& info) { return std::string(info.param.name); });

// Each DialogKeys lives only for its block, so each query's loop serves its own keys and text.
TEST_F(Renderer, AnInputBoxGivesTheTypedTextForOkAndKeepsTheValueForCancel) {
  String value = u"old";
  {
    DialogKeys keys(&app, {FL_Enter}, "new name");
    EXPECT_TRUE(InputQuery(u"Setup AP Name", u"Input Name", value));
  }
  // OK gives back the typed text in place of "old".
  EXPECT_EQ(value, u"new name");
  {
    DialogKeys keys(&app, {FL_Escape}, "ignored");
    EXPECT_FALSE(InputQuery(u"Setup AP Name", u"Input Name", value));
  }
  // Cancel leaves the value from the first query unchanged.
  EXPECT_EQ(value, u"new name");
}

TEST(FileFilter, TakesTheFormsFilterAsDescriptionsAndPatterns) {
  // The filter alternates description and pattern fields split at '|': two pairs here give two
  // entries.
  const auto two = gui::ParseFileFilter(u"Text files|*.txt|All files|*.*");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].description, "Text files");
  EXPECT_EQ(two[0].patterns, std::vector<String>{u"*.txt"});
  EXPECT_EQ(two[1].description, "All files");
  EXPECT_EQ(two[1].patterns, std::vector<String>{u"*.*"});
  // The parentheses stay in the description, and the pattern field is split at ';' into two
  // patterns.
  const auto one = gui::ParseFileFilter(u"Driver (*.inf;*.cat)|*.inf;*.cat");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].patterns, (std::vector<String>{u"*.inf", u"*.cat"}));
  // An empty filter gives no entries.
  EXPECT_TRUE(gui::ParseFileFilter(u"").empty());
}

// The file dialog's name field (its last input), given a file and Enter.
Fl_Input* NameField(Fl_Group& group) {
  // Searched depth first through nested groups; the last visible input in child order wins,
  // nullptr if there is none.
  Fl_Input* last = nullptr;
  for (int i = 0; i < group.children(); ++i) {
    if (auto* input = dynamic_cast<Fl_Input*>(group.child(i)); input && input->visible()) last = input;
    if (auto* inner = group.child(i)->as_group())
      if (Fl_Input* found = NameField(*inner)) last = found;
  }
  return last;
}

TEST_F(Renderer, TheFileOpenDialogGivesTheChosenFileAsAPathOnTheMachine) {
  testsupport::TempMachine machine;
  // The file is made under the temporary machine's drive_d folder, the place the dialog is
  // expected to show as D:\setup.
  std::filesystem::path folder = machine.Root() / "drive_d" / "setup";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Product.msi") << "msi";
  TForm answer(&app);
  // The handler runs from the dialog's own loop: it types a Windows path in the name field,
  // focuses it and presses Enter.
  answer.SetMessageHandler(0x8125, [&](TMessage&) {
    // The dialog is taken as the modal window, or the first window when none is modal.
    Fl_Window* dialog = Fl::modal() ? Fl::modal() : Fl::first_window();
    Fl_Input* name = NameField(*dialog);
    ASSERT_NE(name, nullptr);
    name->value("D:\\setup\\Product.msi");
    name->take_focus();
    PressKey(*dialog, FL_Enter);
  });
  // Posted before Execute, so it is served once the dialog's loop runs.
  win::PostMessage(answer.Handle(), 0x8125, 0, 0);
  TOpenDialog dialog(&app);
  dialog.InitialDir = u"D:\\setup";
  dialog.Filter = u"Packages|*.msi";
  ASSERT_TRUE(dialog.Execute());
  // The chosen file comes back as the Windows path typed, not as the host path under the machine's
  // root.
  EXPECT_EQ(dialog.FileName, u"D:\\setup\\Product.msi");
}

}  // namespace
