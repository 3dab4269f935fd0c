/*
 * Tests that a form is built from its form resource. TAllControlsForm registers each pointer field
 * and handler method by name with a TFormBinder, then reads either the built-in resource or binary
 * bytes it is given. The tests check geometry and captions, parents and owners, each kind of
 * property value, and handlers that are bound but not run while reading. They also check a round
 * trip from text to binary to a live form and back, byte for byte. A table of malformed texts,
 * read through the smaller TextForm, must each raise rtl::EStreamError with an exact message.
 */
#include <gtest/gtest.h>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Filer.h"

using namespace forms;

namespace {

// A form using every control class, laid out by AllControlsForm.dfm (built into this program).
class TAllControlsForm : public TForm {
 public:
  // Null until the load: the binder fills each pointer from the component of the same name in the
  // resource.
  TLabel* titleLabel = nullptr;
  TStaticText* infoText = nullptr;
  TButton* okButton = nullptr;
  TEdit* nameEdit = nullptr;
  TMemo* notesMemo = nullptr;
  TCheckBox* silentCheck = nullptr;
  TGroupBox* restartGroup = nullptr;
  TRadioButton* noRestartRadio = nullptr;
  TRadioButton* askRestartRadio = nullptr;
  TListBox* stepList = nullptr;
  TCheckListBox* optionList = nullptr;
  TComboBox* kindCombo = nullptr;
  TPageControl* pages = nullptr;
  TTabSheet* firstSheet = nullptr;
  TTabSheet* secondSheet = nullptr;
  TBevel* firstBevel = nullptr;
  TTabControl* osTabs = nullptr;
  TListView* programList = nullptr;
  TAnimate* copyAnimate = nullptr;
  TTimer* pollTimer = nullptr;
  TPopupMenu* FormMenu = nullptr;
  TMenuItem* renameItem = nullptr;
  TMenuItem* pasteItem = nullptr;
  TOpenDialog* openDialog = nullptr;
  // Each handler appends one entry here in the order it runs, so tests compare the whole vector at
  // once.
  std::vector<std::string> log;

  // Reads the built-in resource, or the given form of it.
  explicit TAllControlsForm(TComponent* owner, std::string_view binary = {}) : TForm(owner) {
    // All Field and Method registrations come before Load or LoadBinary, because reading the
    // resource is what looks these names up; an unknown handler name fails with "Method ... not
    // found".
    TFormBinder binder(*this);
    // Each Note<N> index must equal the position of its event's name in Note's names table; for
    // example, Note<6> logs "kindComboChange(...)".
    binder.Field("titleLabel", titleLabel)
        .Field("infoText", infoText)
        .Field("okButton", okButton)
        .Field("nameEdit", nameEdit)
        .Field("notesMemo", notesMemo)
        .Field("silentCheck", silentCheck)
        .Field("restartGroup", restartGroup)
        .Field("noRestartRadio", noRestartRadio)
        .Field("askRestartRadio", askRestartRadio)
        .Field("stepList", stepList)
        .Field("optionList", optionList)
        .Field("kindCombo", kindCombo)
        .Field("pages", pages)
        .Field("firstSheet", firstSheet)
        .Field("secondSheet", secondSheet)
        .Field("firstBevel", firstBevel)
        .Field("osTabs", osTabs)
        .Field("programList", programList)
        .Field("copyAnimate", copyAnimate)
        .Field("pollTimer", pollTimer)
        .Field("FormMenu", FormMenu)
        .Field("renameItem", renameItem)
        .Field("pasteItem", pasteItem)
        .Field("openDialog", openDialog)
        .Method("FormClose", &TAllControlsForm::FormClose)
        .Method("FormCreate", &TAllControlsForm::Note<0>)
        .Method("FormKeyDown", &TAllControlsForm::FormKeyDown)
        .Method("okButtonClick", &TAllControlsForm::Note<1>)
        .Method("nameEditChange", &TAllControlsForm::Note<2>)
        .Method("silentCheckClick", &TAllControlsForm::Note<3>)
        .Method("stepListClick", &TAllControlsForm::Note<4>)
        .Method("optionListClickCheck", &TAllControlsForm::Note<5>)
        .Method("kindComboChange", &TAllControlsForm::Note<6>)
        .Method("pagesChange", &TAllControlsForm::Note<7>)
        .Method("osTabsChange", &TAllControlsForm::Note<8>)
        .Method("programListChange", &TAllControlsForm::programListChange)
        .Method("pollTimerTimer", &TAllControlsForm::Note<9>)
        .Method("FormMenuPopup", &TAllControlsForm::Note<10>)
        .Method("renameItemClick", &TAllControlsForm::Note<11>);
    // An empty view selects the built-in resource by class name; the round-trip test passes bytes
    // instead.
    if (binary.empty())
      binder.Load("TAllControlsForm");
    else
      binder.LoadBinary(binary);
  }

  // Records which handler ran and for which sender.
  template <int N>
  void Note(TObject* sender) {
    // Indexed by the template argument, so N must be 0 to 11 and match the order of the Note<N>
    // bindings in the constructor.
    static const char* const names[] = {"FormCreate",    "okButtonClick",        "nameEditChange",  "silentCheckClick",
                                        "stepListClick", "optionListClickCheck", "kindComboChange", "pagesChange",
                                        "osTabsChange",  "pollTimerTimer",       "FormMenuPopup",   "renameItemClick"};
    // A null sender, or one that is not a TComponent, gives a null pointer here and is logged with
    // the name "?".
    auto* component = dynamic_cast<TComponent*>(sender);
    log.push_back(std::string(names[N]) + "(" + rtl::ToUtf8(component ? component->Name : u"?") + ")");
  }
  // Overwrites the caller's action, so a test that passes caFree can see caHide come back through
  // the bound OnClose.
  void FormClose(TObject*, TCloseAction& action) {
    log.push_back("FormClose");
    action = caHide;
  }
  // The key is logged as a number, so VK_RETURN shows up as "FormKeyDown(13)".
  void FormKeyDown(TObject*, WORD& key, TShiftState) { log.push_back("FormKeyDown(" + std::to_string(key) + ")"); }
  // Logs no sender, so its expected entry has no parentheses.
  void programListChange(TObject*, TListItem*, TItemChange) { log.push_back("programListChange"); }
};

// Each test gets a fresh TApplication, which owns the forms the test builds.
struct FormResources : ::testing::Test {
  TApplication app;
};

// Copies the built-in resource text; the round-trip test uses it as the reference for its final
// comparison.
std::string ResourceText() {
  return std::string(FindFormResource("TAllControlsForm"));
}

// One expected row: a component name, its bounds as read, and its caption.
struct Geometry {
  const char* name;
  int left, top, width, height;
  const char16_t* caption;
};

// Reads the built-in resource and compares the form's own properties, then each named control,
// with what the resource sets.
TEST_F(FormResources, AFormGetsExactlyTheGeometryAndCaptionsOfItsResource) {
  TAllControlsForm form(&app);
  EXPECT_EQ(form.Name, u"AllControls");
  EXPECT_EQ(form.Caption, u"Every control");
  EXPECT_EQ(form.ClientWidth, 640);
  EXPECT_EQ(form.ClientHeight, 420);
  EXPECT_EQ(form.BorderStyle, bsDialog);
  EXPECT_EQ(form.Position, poScreenCenter);
  EXPECT_TRUE(form.KeyPreview);
  EXPECT_EQ(form.Font.Name, u"Tahoma");
  EXPECT_EQ(form.Font.Size, 9);
  EXPECT_EQ(form.PopupMenu, form.FormMenu);

  // The titleLabel row expects a literal quote and a CR LF inside the caption, which checks how
  // quoted strings and line breaks are read.
  const Geometry table[] = {
      {"titleLabel", 8, 8, 300, 16, u"Bold title with a 'quote' and \r\na second line"},
      {"infoText", 8, 28, 200, 17, u"Static"},
      {"okButton", 472, 384, 75, 25, u"OK"},
      {"nameEdit", 8, 52, 121, 21, u""},
      {"silentCheck", 8, 176, 97, 17, u"Silent"},
      {"restartGroup", 208, 28, 185, 105, u"Os Restart Type"},
      {"noRestartRadio", 8, 16, 113, 17, u"None"},
      {"askRestartRadio", 8, 40, 113, 17, u"Ask"},
      {"pages", 160, 200, 289, 129, u""},
      {"firstSheet", 0, 0, 0, 0, u"General"},
      {"firstBevel", 4, 4, 200, 2, u""},
      {"programList", 8, 232, 145, 97, u""},
      {"copyAnimate", 456, 272, 80, 50, u""},
  };
  // SCOPED_TRACE names the failing row; ASSERT_NE ends the test if the name is missing or is not a
  // TControl, before the pointer is used.
  for (const Geometry& g : table) {
    SCOPED_TRACE(g.name);
    auto* control = dynamic_cast<TControl*>(form.FindComponent(rtl::FromUtf8(g.name)));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Left, g.left);
    EXPECT_EQ(control->Top, g.top);
    EXPECT_EQ(control->Width, g.width);
    EXPECT_EQ(control->Height, g.height);
    EXPECT_EQ(control->Caption, g.caption);
  }
}

// Objects nested in the text get the enclosing control as Parent, but the form stays Owner of all
// of them, menu items and non-visual components included.
TEST_F(FormResources, NestedComponentsArePlacedInTheirParentsAndOwnedByTheForm) {
  TAllControlsForm form(&app);
  EXPECT_EQ(form.askRestartRadio->Parent(), form.restartGroup);
  EXPECT_EQ(form.askRestartRadio->Owner(), &form);
  EXPECT_EQ(form.firstBevel->Parent(), form.firstSheet);
  EXPECT_EQ(form.pages->PageCount(), 2);
  EXPECT_EQ(form.secondSheet->PageControl(), form.pages);
  // The active page is the hidden second sheet, so a page with TabVisible false can still be
  // active.
  EXPECT_EQ(form.pages->ActivePage(), form.secondSheet);
  EXPECT_FALSE(form.secondSheet->TabVisible);
  // Three items, of which item 1 is a separator line.
  EXPECT_EQ(form.FormMenu->Count(), 3);
  EXPECT_TRUE(form.FormMenu->Items(1)->IsLine());
  EXPECT_EQ(form.renameItem->Owner(), &form);
  EXPECT_FALSE(form.pasteItem->Enabled);
  EXPECT_EQ(form.okButton->Parent(), &form);
  EXPECT_EQ(form.pollTimer->Owner(), &form);
}

// Covers fonts, booleans, enums, sets, numbers, strings, string lists, collections and references.
TEST_F(FormResources, EveryKindOfPropertyIsRead) {
  TAllControlsForm form(&app);
  EXPECT_TRUE(form.titleLabel->Font.Bold);
  EXPECT_TRUE(form.titleLabel->Font.Underline);
  EXPECT_FALSE(form.titleLabel->Font.Italic);
  EXPECT_EQ(form.titleLabel->Font.Color, 0x800000u);
  EXPECT_TRUE(form.titleLabel->WordWrap);
  EXPECT_EQ(form.infoText->Alignment, taCenter);
  EXPECT_FALSE(form.infoText->AutoSize);
  // Anchors is a set compared as a bitmask, so both flags must be present and no others.
  EXPECT_EQ(form.okButton->Anchors, unsigned(akRight | akBottom));
  EXPECT_TRUE(form.okButton->Default);
  EXPECT_EQ(form.okButton->ModalResult, mrOk);
  EXPECT_EQ(form.okButton->TabOrder, 1);
  EXPECT_EQ(form.nameEdit->Text(), u"default name");
  EXPECT_EQ(form.nameEdit->MaxLength, 40);
  // The blank middle line and the trailing CR LF both survive the read.
  EXPECT_EQ(form.notesMemo->Lines->Text(), u"first line\r\n\r\nthird line\r\n");
  EXPECT_TRUE(form.notesMemo->ReadOnly);
  EXPECT_FALSE(form.notesMemo->WordWrap);
  EXPECT_TRUE(form.silentCheck->Checked());
  EXPECT_TRUE(form.askRestartRadio->Checked());
  EXPECT_FALSE(form.noRestartRadio->Checked());
  // Indexes written before their entries are set once the entries are there.
  EXPECT_EQ(form.stepList->ItemIndex(), 1);
  EXPECT_EQ(form.optionList->Count(), 2);
  // An index of 2 with Text "Setup" shows the index was applied to the loaded items and not
  // dropped.
  EXPECT_EQ(form.kindCombo->ItemIndex(), 2);
  EXPECT_EQ(form.kindCombo->Text(), u"Setup");
  EXPECT_EQ(form.kindCombo->Style, csDropDownList);
  EXPECT_EQ(form.osTabs->TabIndex(), 1);
  // ASSERT rather than EXPECT, because Items(0) and Items(1) are used next.
  ASSERT_EQ(form.programList->Columns->Count(), 2);
  EXPECT_EQ(form.programList->Columns->Items(0)->Caption, u"Name");
  EXPECT_EQ(form.programList->Columns->Items(0)->Width, 80);
  EXPECT_EQ(form.programList->Columns->Items(1)->Width, 50);
  EXPECT_EQ(form.programList->ViewStyle, vsReport);
  EXPECT_TRUE(form.programList->RowSelect);
  EXPECT_EQ(form.copyAnimate->CommonAVI, aviCopyFiles);
  EXPECT_EQ(form.copyAnimate->StopFrame, 34);
  EXPECT_FALSE(form.copyAnimate->Visible);
  EXPECT_FALSE(form.pollTimer->Enabled());
  // The interval is compared as unsigned, matching the 250u literal.
  EXPECT_EQ(form.pollTimer->Interval(), 250u);
  EXPECT_EQ(form.openDialog->Filter, u"INF files|*.inf|All files|*.*");
  EXPECT_EQ(form.openDialog->DefaultExt, u"inf");
  EXPECT_EQ(form.openDialog->FilterIndex, 1);
}

// The log must hold nothing from the read itself; only AfterConstruction adds the FormCreate
// entry.
TEST_F(FormResources, HandlersAreBoundByNameAndNoneRunsWhileReading) {
  // Allocated on the heap because the test ends with Free.
  auto* form = new TAllControlsForm(&app);
  form->AfterConstruction();  // runs OnCreate, as the application does
  EXPECT_EQ(form->log, (std::vector<std::string>{"FormCreate(AllControls)"}));
  form->log.clear();

  // Each call below fires exactly one bound handler, so the order of the calls is the order of the
  // expected log.
  form->okButton->Click();
  form->nameEdit->SetText(u"other");
  form->silentCheck->UserClick();
  form->stepList->UserSelect(0);
  form->optionList->UserToggle(1);
  form->kindCombo->UserType(u"x");
  form->pages->UserSelect(form->firstSheet);
  form->osTabs->UserSelect(0);
  // Adding an item raises the list view's change event, which is logged without a sender.
  form->programList->Items->Add();
  form->FormMenu->Popup(form->okButton);
  form->renameItem->Click();
  WORD key = VK_RETURN;
  // The form's event properties are called directly, which shows that the resource set them.
  form->OnKeyDown(form, key, TShiftState());
  // Starts as caFree so that caHide afterwards proves FormClose wrote through the reference.
  TCloseAction action = caFree;
  form->OnClose(form, action);
  form->pollTimer->OnTimer(form->pollTimer);
  EXPECT_EQ(form->log,
            (std::vector<std::string>{
                "okButtonClick(okButton)", "nameEditChange(nameEdit)", "silentCheckClick(silentCheck)",
                "stepListClick(stepList)", "optionListClickCheck(optionList)", "kindComboChange(kindCombo)",
                "pagesChange(pages)", "osTabsChange(osTabs)", "programListChange", "FormMenuPopup(FormMenu)",
                "renameItemClick(renameItem)", "FormKeyDown(13)", "FormClose", "pollTimerTimer(pollTimer)"}));
  EXPECT_EQ(action, caHide);
  // Plain field syntax still works on controls read from a resource.
  form->okButton->Caption = u"Go";
  EXPECT_EQ(form->okButton->Caption, u"Go");
  // Releases the heap form through the component framework instead of delete.
  form->Free();
}

// Converts text to binary, loads a form from the binary, writes the form back, and converts that
// to text; both stages must match exactly.
TEST_F(FormResources, TheResourceRoundTripsThroughBinaryAndObjectsByteForByte) {
  std::string text = ResourceText();
  rtl::TMemoryStream textStream, binary;
  textStream.SetBytes(text);
  // A binary form stream starts with the four-byte signature checked next.
  rtl::ObjectTextToBinary(textStream, binary);
  ASSERT_EQ(binary.Bytes().substr(0, 4), "TPF0");

  // Loads from the bytes rather than the built-in resource; WriteComponent must then give
  // identical bytes, so every property's order and value survives.
  TAllControlsForm form(&app, binary.Bytes());
  rtl::TMemoryStream written;
  rtl::WriteComponent(written, form);
  EXPECT_EQ(written.Bytes(), binary.Bytes());

  // Rewinds the written stream so the conversion reads it from its start.
  written.SetPosition(0);
  rtl::TMemoryStream back;
  rtl::ObjectBinaryToText(written, back);
  EXPECT_EQ(back.Bytes(), text);
}

// A form that reads the text it is given, with one field and one handler.
struct TextForm : TForm {
  // Filled only if the text has a TButton named button; the table below covers a missing component
  // and one of the wrong class.
  TButton* button = nullptr;
  TextForm(TComponent* owner, std::string_view text) : TForm(owner) {
    // A temporary binder whose chain ends in LoadText, so any read error is thrown out of this
    // constructor.
    TFormBinder(*this).Field("button", button).Method("buttonClick", &TextForm::buttonClick).LoadText(text);
  }
  void buttonClick(TObject*) {}
  void keyDown(TObject*, WORD&, TShiftState) {}
};

// One malformed text, the name used for the test instance, and the exact message it must raise.
struct BadResource {
  const char* name;
  const char* text;
  const char16_t* message;
};

class BadResources : public FormResources, public ::testing::WithParamInterface<BadResource> {};

// Constructing the form must throw rtl::EStreamError; FAIL runs only if construction returns
// normally.
TEST_P(BadResources, RaiseTheStreamErrorNamingWhatIsWrong) {
  try {
    TextForm form(&app, GetParam().text);
    FAIL() << "no error";
  } catch (const rtl::EStreamError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadResources,
    ::testing::Values(
        BadResource{"MissingHandler", "object F: TTextForm\n object button: TButton\n  OnClick = gone\n end\nend\n",
                    u"Error reading button.OnClick: Method 'gone' not found"},
        BadResource{"HandlerOfAnotherSignature",
                    "object F: TTextForm\n OnKeyDown = buttonClick\n object button: TButton\n end\nend\n",
                    u"Error reading F.OnKeyDown: Method 'buttonClick' does not fit event OnKeyDown"},
        BadResource{"UnknownClass", "object F: TTextForm\n object button: TFancyButton\n end\nend\n",
                    u"Class TFancyButton not found"},
        BadResource{"UnknownProperty", "object F: TTextForm\n object button: TButton\n  Colour = 3\n end\nend\n",
                    u"Error reading button.Colour: Property Colour does not exist"},
        BadResource{"UnknownSubProperty", "object F: TTextForm\n Font.Shade = 3\n object button: TButton\n end\nend\n",
                    u"Error reading F.Font.Shade: Property Font.Shade does not exist"},
        BadResource{"BadEnumValue", "object F: TTextForm\n BorderStyle = bsRound\n object button: TButton\n end\nend\n",
                    u"Error reading F.BorderStyle: Invalid property value"},
        BadResource{"StringForANumber", "object F: TTextForm\n object button: TButton\n  Left = 'x'\n end\nend\n",
                    u"Error reading button.Left: Invalid property value"},
        BadResource{"FieldWithoutComponent", "object F: TTextForm\nend\n",
                    u"Field button has no component in the resource"},
        BadResource{"FieldOfAnotherClass", "object F: TTextForm\n object button: TLabel\n end\nend\n",
                    u"Field button does not fit the component's class TLabel"},
        BadResource{"DuplicateName",
                    "object F: TTextForm\n object button: TButton\n end\n object button: TButton\n end\nend\n",
                    u"A component named button already exists"},
        BadResource{"MissingReference", "object F: TTextForm\n PopupMenu = menu\n object button: TButton\n end\nend\n",
                    u"Error reading F.PopupMenu: Component menu not found"},
        BadResource{"ReferenceOfAnotherClass",
                    "object F: TTextForm\n PopupMenu = button\n object button: TButton\n end\nend\n",
                    u"Error reading F.PopupMenu: Invalid property value"},
        BadResource{"MissingEnd", "object F: TTextForm\n object button: TButton\n end\n", u"'end' expected on line 4"},
        BadResource{"MissingEquals", "object F: TTextForm\n Caption 'x'\nend\n", u"'=' expected on line 2"},
        BadResource{"UnterminatedString", "object F: TTextForm\n Caption = 'x\nend\n",
                    u"Unterminated string on line 2"},
        BadResource{"TextAfterEnd", "object F: TTextForm\nend\nobject G: TForm\nend\n",
                    u"Unexpected text after 'end' on line 3"},
        BadResource{"NotAnObject", "inherited F: TTextForm\nend\n", u"'object' expected on line 1"},
        BadResource{"Empty", "", u"'object' expected on line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown resource name raises EResNotFound, not a stream error.
TEST_F(FormResources, AnUnknownResourceIsReported) {
  TForm form(&app);
  EXPECT_THROW(TFormBinder(form).Load("TNoSuchForm"), EResNotFound);
}

}  // namespace
