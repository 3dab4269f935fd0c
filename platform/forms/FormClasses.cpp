// The published properties of the form library's classes, one table per class, and their
// registration with the component streaming.
#include "platform/forms/FormClasses.h"

#include <mutex>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/TypInfo.h"

namespace forms {

using rtl::TClassBuilder;
using rtl::TClassInfo;

namespace {

// These are names the streaming may use for Font Color values, each with the value it stands for.
const std::vector<std::pair<std::string, int64_t>> kColors = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},     {"clGreen", 0x008000},    {"clOlive", 0x008080},
    {"clNavy", 0x800000},         {"clPurple", 0x800080},     {"clTeal", 0x808000},     {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},       {"clRed", 0x0000FF},        {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clWindowText", 0xFF000008}, {"clBtnFace", 0xFF00000F},  {"clWindow", 0xFF000005}, {"clHighlight", 0xFF00000D},
    {"clGrayText", 0xFF000011},   {"clHotLight", 0xFF00001A},
};

// Shared by TLabel and TStaticText, listed in the same order as TAlignment's enumerators,
// taLeftJustify first.
const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};

}  // namespace

const TClassInfo& TFont::StaticClassInfo() {
  // A function-local static is built once on the first call, even with several threads calling,
  // and the same table is returned each time after. Each table names its base's table, so TFont's
  // starts from TPersistent's.
  static const TClassInfo info =
      TClassBuilder<TFont>("TFont", TPersistent::StaticClassInfo())
          .Ordinal("Color", &TFont::Color, 0)
          .Idents(kColors)
          .String("Name", &TFont::Name, u"MS Sans Serif")
          .Ordinal("Size", &TFont::Size, 8)
          .Set(
              "Style",
              [](TFont& f) {
                // Packs the four flags into a set in the order of the names below: Bold and
                // Underline give 1 | 4 = 5.
                return (f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0) | (f.StrikeOut ? 8 : 0);
              },
              [](TFont& f, int64_t v) {
                // Unpacks the same bits. A value of 5 sets Bold and Underline and clears Italic
                // and StrikeOut; higher bits are ignored.
                f.Bold = v & 1;
                f.Italic = v & 2;
                f.Underline = v & 4;
                f.StrikeOut = v & 8;
              },
              {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0)
          .Build();
  return info;
}

const TClassInfo& TSizeConstraints::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TSizeConstraints>("TSizeConstraints", TPersistent::StaticClassInfo())
                                     .Ordinal("MinHeight", &TSizeConstraints::MinHeight, 0)
                                     .Ordinal("MinWidth", &TSizeConstraints::MinWidth, 0)
                                     .Build();
  return info;
}

const TClassInfo& TControl::StaticClassInfo() {
  // Left, Top, Width and Height pass std::nullopt. Other entries pass a value equal to the field's
  // initializer, such as akLeft | akTop for Anchors and true for Enabled and Visible.
  static const TClassInfo info =
      TClassBuilder<TControl>("TControl", TComponent::StaticClassInfo())
          .Ordinal("Left", &TControl::Left, std::nullopt)
          .Lead()
          .Ordinal("Top", &TControl::Top, std::nullopt)
          .Lead()
          .Ordinal("Width", &TControl::Width, std::nullopt)
          .Lead()
          .Ordinal("Height", &TControl::Height, std::nullopt)
          .Lead()
          .Set(
              "Anchors", [](TControl& c) { return c.Anchors; }, [](TControl& c, int64_t v) { c.Anchors = unsigned(v); },
              {"akLeft", "akTop", "akRight", "akBottom"}, akLeft | akTop)
          .String("Caption", &TControl::Caption)
          .Bool("Enabled", &TControl::Enabled, true)
          .Object("Font", [](TControl& c) { return &c.Font; })
          .Component(
              "PopupMenu", [](TControl& c) -> TComponent* { return c.PopupMenu; },
              [](TControl& c, TComponent* m) {
                // A component of another class leaves PopupMenu null and then fails the read. A
                // null component simply clears the menu.
                c.PopupMenu = dynamic_cast<TPopupMenu*>(m);
                if (m && !c.PopupMenu) throw rtl::EReadError(u"Invalid property value");
              })
          .Bool("Visible", &TControl::Visible, true)
          .Event("OnClick", &TControl::OnClick)
          .Build();
  return info;
}

const TClassInfo& TWinControl::StaticClassInfo() {
  // TabOrder passes std::nullopt, as the position entries do.
  static const TClassInfo info = TClassBuilder<TWinControl>("TWinControl", TControl::StaticClassInfo())
                                     .Ordinal("TabOrder", &TWinControl::TabOrder, std::nullopt)
                                     .Build();
  return info;
}

const TClassInfo& TCustomForm::StaticClassInfo() {
  // Redefines some of its bases' entries. Width and Height pass 0 where TControl passed
  // std::nullopt, Visible passes false where TControl passed true, and TabOrder is passed to Hide.
  static const TClassInfo info =
      TClassBuilder<TCustomForm>("TCustomForm", TWinControl::StaticClassInfo())
          .Hide("TabOrder")
          .Ordinal("Width", &TCustomForm::Width, 0)
          .Lead()
          .Ordinal("Height", &TCustomForm::Height, 0)
          .Lead()
          .Enum("BorderStyle", &TCustomForm::BorderStyle,
                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSizeable)
          .Ordinal("ClientHeight", &TCustomForm::ClientHeight, std::nullopt)
          .Ordinal("ClientWidth", &TCustomForm::ClientWidth, std::nullopt)
          .Object("Constraints", [](TCustomForm& f) { return &f.Constraints; })
          .Bool("KeyPreview", &TCustomForm::KeyPreview, false)
          .Enum(
              "Position", &TCustomForm::Position,
              {"poDesigned", "poDefault", "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
              poDesigned)
          .Bool("Scaled", &TCustomForm::Scaled, true)
          .Bool("Visible", &TCustomForm::Visible, false)
          .Event("OnClose", &TCustomForm::OnClose)
          .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
          .Event("OnCreate", &TCustomForm::OnCreate)
          .Event("OnDestroy", &TCustomForm::OnDestroy)
          .Event("OnHide", &TCustomForm::OnHide)
          .Event("OnKeyDown", &TCustomForm::OnKeyDown)
          .Event("OnShow", &TCustomForm::OnShow)
          .Build();
  return info;
}

const TClassInfo& TForm::StaticClassInfo() {
  // TForm adds no properties of its own; this is the table RegisterFormClasses registers for
  // forms.
  static const TClassInfo info = TClassBuilder<TForm>("TForm", TCustomForm::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TLabel::StaticClassInfo() {
  // Alignment is stored by name from kAlignments; AutoSize passes true and WordWrap passes false.
  static const TClassInfo info = TClassBuilder<TLabel>("TLabel", TControl::StaticClassInfo())
                                     .Enum("Alignment", &TLabel::Alignment, kAlignments, taLeftJustify)
                                     .Bool("AutoSize", &TLabel::AutoSize, true)
                                     .Bool("WordWrap", &TLabel::WordWrap, false)
                                     .Build();
  return info;
}

const TClassInfo& TStaticText::StaticClassInfo() {
  // Publishes Alignment and AutoSize like TLabel, but not WordWrap.
  static const TClassInfo info = TClassBuilder<TStaticText>("TStaticText", TWinControl::StaticClassInfo())
                                     .Enum("Alignment", &TStaticText::Alignment, kAlignments, taLeftJustify)
                                     .Bool("AutoSize", &TStaticText::AutoSize, true)
                                     .Build();
  return info;
}

const TClassInfo& TGroupBox::StaticClassInfo() {
  // A group box publishes nothing beyond TWinControl's entries.
  static const TClassInfo info = TClassBuilder<TGroupBox>("TGroupBox", TWinControl::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TButton::StaticClassInfo() {
  // Cancel and Default are plain flags; ModalResult passes mrNone as its last argument.
  static const TClassInfo info = TClassBuilder<TButton>("TButton", TWinControl::StaticClassInfo())
                                     .Bool("Cancel", &TButton::Cancel, false)
                                     .Bool("Default", &TButton::Default, false)
                                     .Ordinal("ModalResult", &TButton::ModalResult, mrNone)
                                     .Build();
  return info;
}

const TClassInfo& TEdit::StaticClassInfo() {
  // Text goes through Text() and SetText rather than a field pointer, so a streamed value takes
  // whatever path SetText gives it.
  static const TClassInfo info =
      TClassBuilder<TEdit>("TEdit", TWinControl::StaticClassInfo())
          .Ordinal("MaxLength", &TEdit::MaxLength, 0)
          .Bool("ReadOnly", &TEdit::ReadOnly, false)
          .String(
              "Text", [](TEdit& e) { return e.Text(); }, [](TEdit& e, const String& v) { e.SetText(v); })
          .Event("OnChange", &TEdit::OnChange)
          .Build();
  return info;
}

const TClassInfo& TMemo::StaticClassInfo() {
  // Lines is streamed as a string list through the Lines pointer. WordWrap passes true where
  // TLabel's passes false.
  static const TClassInfo info = TClassBuilder<TMemo>("TMemo", TWinControl::StaticClassInfo())
                                     .Strings("Lines", [](TMemo& m) { return m.Lines; })
                                     .Bool("ReadOnly", &TMemo::ReadOnly, false)
                                     .Bool("WordWrap", &TMemo::WordWrap, true)
                                     .Event("OnChange", &TMemo::OnChange)
                                     .Build();
  return info;
}

const TClassInfo& TCheckBox::StaticClassInfo() {
  // Checked is read and written only through Checked() and SetChecked, never through a stored flag
  // directly.
  static const TClassInfo info =
      TClassBuilder<TCheckBox>("TCheckBox", TWinControl::StaticClassInfo())
          .Bool(
              "Checked", [](TCheckBox& c) { return c.Checked(); }, [](TCheckBox& c, bool v) { c.SetChecked(v); }, false)
          .Build();
  return info;
}

const TClassInfo& TRadioButton::StaticClassInfo() {
  // Checked goes through SetChecked, as it does for the check box.
  static const TClassInfo info = TClassBuilder<TRadioButton>("TRadioButton", TWinControl::StaticClassInfo())
                                     .Bool(
                                         "Checked", [](TRadioButton& c) { return c.Checked(); },
                                         [](TRadioButton& c, bool v) { c.SetChecked(v); }, false)
                                     .Build();
  return info;
}

const TClassInfo& TListBox::StaticClassInfo() {
  // ItemIndex comes before Items in this table. Its value passes through SetItemIndex after a cast
  // from int64_t to int.
  static const TClassInfo info = TClassBuilder<TListBox>("TListBox", TWinControl::StaticClassInfo())
                                     .Ordinal(
                                         "ItemIndex", [](TListBox& l) { return l.ItemIndex(); },
                                         [](TListBox& l, int64_t v) { l.SetItemIndex(static_cast<int>(v)); }, -1)
                                     .Strings("Items", [](TListBox& l) { return l.Items; })
                                     .Build();
  return info;
}

const TClassInfo& TCheckListBox::StaticClassInfo() {
  // Starts from TListBox's table, so a check list box publishes ItemIndex and Items too, plus
  // OnClickCheck.
  static const TClassInfo info = TClassBuilder<TCheckListBox>("TCheckListBox", TListBox::StaticClassInfo())
                                     .Event("OnClickCheck", &TCheckListBox::OnClickCheck)
                                     .Build();
  return info;
}

const TClassInfo& TComboBox::StaticClassInfo() {
  // Text and ItemIndex both go through setters; Style is stored by name, with csDropDown passed
  // last.
  static const TClassInfo info =
      TClassBuilder<TComboBox>("TComboBox", TWinControl::StaticClassInfo())
          .Ordinal(
              "ItemIndex", [](TComboBox& c) { return c.ItemIndex(); },
              [](TComboBox& c, int64_t v) { c.SetItemIndex(static_cast<int>(v)); }, -1)
          .Strings("Items", [](TComboBox& c) { return c.Items; })
          .Enum("Style", &TComboBox::Style, {"csDropDown", "csSimple", "csDropDownList"}, csDropDown)
          .String(
              "Text", [](TComboBox& c) { return c.Text(); }, [](TComboBox& c, const String& v) { c.SetText(v); })
          .Event("OnChange", &TComboBox::OnChange)
          .Event("OnSelect", &TComboBox::OnSelect)
          .Build();
  return info;
}

const TClassInfo& TTabControl::StaticClassInfo() {
  // TabIndex goes through SetTabIndex. While loading, that method keeps the value and sets it
  // again in Loaded once the tabs are read, since an out-of-range index would otherwise become -1.
  static const TClassInfo info = TClassBuilder<TTabControl>("TTabControl", TWinControl::StaticClassInfo())
                                     .Ordinal(
                                         "TabIndex", [](TTabControl& t) { return t.TabIndex(); },
                                         [](TTabControl& t, int64_t v) { t.SetTabIndex(static_cast<int>(v)); }, -1)
                                     .Strings("Tabs", [](TTabControl& t) { return t.Tabs; })
                                     .Event("OnChange", &TTabControl::OnChange)
                                     .Event("OnChanging", &TTabControl::OnChanging)
                                     .Build();
  return info;
}

// Each Hide names an entry inherited from TControl; TabVisible is the one entry the sheet adds.
const TClassInfo& TTabSheet::StaticClassInfo() {
  // A sheet takes its place and size from its page control.
  static const TClassInfo info = TClassBuilder<TTabSheet>("TTabSheet", TWinControl::StaticClassInfo())
                                     .Hide("Left")
                                     .Hide("Top")
                                     .Hide("Width")
                                     .Hide("Height")
                                     .Bool("TabVisible", &TTabSheet::TabVisible, true)
                                     .Build();
  return info;
}

const TClassInfo& TPageControl::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TPageControl>("TPageControl", TWinControl::StaticClassInfo())
                                     .Component(
                                         "ActivePage", [](TPageControl& p) -> TComponent* { return p.ActivePage(); },
                                         [](TPageControl& p, TComponent* c) {
                                           // Null clears the active page. A component that is not
                                           // a sheet, or a sheet of another page control, fails
                                           // the read, where SetActivePage alone would ignore it.
                                           auto* page = dynamic_cast<TTabSheet*>(c);
                                           if (c && (!page || page->PageControl() != &p))
                                             throw rtl::EReadError(u"Invalid property value");
                                           p.SetActivePage(page);
                                         })
                                     .Event("OnChange", &TPageControl::OnChange)
                                     .Event("OnChanging", &TPageControl::OnChanging)
                                     .Build();
  return info;
}

const TClassInfo& TListColumn::StaticClassInfo() {
  // Width passes 50, its initializer in the header.
  static const TClassInfo info = TClassBuilder<TListColumn>("TListColumn", TPersistent::StaticClassInfo())
                                     .String("Caption", &TListColumn::Caption)
                                     .Ordinal("Width", &TListColumn::Width, 50)
                                     .Build();
  return info;
}

const TClassInfo& TListView::StaticClassInfo() {
  // Columns is a collection given four callbacks: count, item by index, clear, and add, which
  // returns a new column that the view's TListColumns owns. Rows are not published; only the
  // columns are.
  static const TClassInfo info =
      TClassBuilder<TListView>("TListView", TWinControl::StaticClassInfo())
          .Collection(
              "Columns", [](TListView& l) { return l.Columns->Count(); },
              [](TListView& l, int i) { return l.Columns->Items(i); }, [](TListView& l) { l.Columns->Clear(); },
              [](TListView& l) { return l.Columns->Add(); })
          .Bool("GridLines", &TListView::GridLines, false)
          .Bool("HideSelection", &TListView::HideSelection, true)
          .Bool("ReadOnly", &TListView::ReadOnly, false)
          .Bool("RowSelect", &TListView::RowSelect, false)
          .Enum("ViewStyle", &TListView::ViewStyle, {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, vsIcon)
          .Event("OnChange", &TListView::OnChange)
          .Build();
  return info;
}

const TClassInfo& TBevel::StaticClassInfo() {
  // Shape and Style each list their names in enumerator order, starting at bsBox and bsLowered.
  static const TClassInfo info =
      TClassBuilder<TBevel>("TBevel", TControl::StaticClassInfo())
          .Enum("Shape", &TBevel::Shape,
                {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}, bsBox)
          .Enum("Style", &TBevel::Style, {"bsLowered", "bsRaised"}, bsLowered)
          .Build();
  return info;
}

const TClassInfo& TTimer::StaticClassInfo() {
  // Enabled and Interval go through SetEnabled and SetInterval, which restart the timer through
  // Update only when the value changes.
  static const TClassInfo info =
      TClassBuilder<TTimer>("TTimer", TComponent::StaticClassInfo())
          .Bool(
              "Enabled", [](TTimer& t) { return t.Enabled(); }, [](TTimer& t, bool v) { t.SetEnabled(v); }, true)
          .Ordinal(
              "Interval", [](TTimer& t) { return t.Interval(); },
              [](TTimer& t, int64_t v) { t.SetInterval(static_cast<unsigned>(v)); }, 1000)
          .Event("OnTimer", &TTimer::OnTimer)
          .Build();
  return info;
}

const TClassInfo& TAnimate::StaticClassInfo() {
  // Publishes Active, CommonAVI and the three values that Play sets.
  static const TClassInfo info =
      TClassBuilder<TAnimate>("TAnimate", TWinControl::StaticClassInfo())
          .Bool("Active", &TAnimate::Active, false)
          .Enum("CommonAVI", &TAnimate::CommonAVI,
                {"aviNone", "aviFindFolder", "aviFindFile", "aviFindComputer", "aviCopyFiles", "aviCopyFile",
                 "aviRecycleFile", "aviEmptyRecycle", "aviDeleteFile"},
                aviNone)
          .Ordinal("Repetitions", &TAnimate::Repetitions, 0)
          .Ordinal("StartFrame", &TAnimate::StartFrame, 1)
          .Ordinal("StopFrame", &TAnimate::StopFrame, 0)
          .Build();
  return info;
}

const TClassInfo& TMenuItem::StaticClassInfo() {
  // Based on TComponent rather than TControl, so a menu item publishes none of the position
  // entries.
  static const TClassInfo info = TClassBuilder<TMenuItem>("TMenuItem", TComponent::StaticClassInfo())
                                     .String("Caption", &TMenuItem::Caption)
                                     .Bool("Checked", &TMenuItem::Checked, false)
                                     .Bool("Enabled", &TMenuItem::Enabled, true)
                                     .Bool("Visible", &TMenuItem::Visible, true)
                                     .Event("OnClick", &TMenuItem::OnClick)
                                     .Build();
  return info;
}

const TClassInfo& TPopupMenu::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TPopupMenu>("TPopupMenu", TComponent::StaticClassInfo())
                                     .Bool("AutoPopup", &TPopupMenu::AutoPopup, true)
                                     .Event("OnPopup", &TPopupMenu::OnPopup)
                                     .Build();
  return info;
}

const TClassInfo& TOpenDialog::StaticClassInfo() {
  // FilterIndex passes 1, its initializer; the other entries are strings.
  static const TClassInfo info = TClassBuilder<TOpenDialog>("TOpenDialog", TComponent::StaticClassInfo())
                                     .String("DefaultExt", &TOpenDialog::DefaultExt)
                                     .String("FileName", &TOpenDialog::FileName)
                                     .String("Filter", &TOpenDialog::Filter)
                                     .Ordinal("FilterIndex", &TOpenDialog::FilterIndex, 1)
                                     .String("InitialDir", &TOpenDialog::InitialDir)
                                     .String("Title", &TOpenDialog::Title)
                                     .Build();
  return info;
}

void RegisterFormClasses() {
  // call_once makes repeated or concurrent calls register each class a single time.
  static std::once_flag once;
  std::call_once(once, [] {
    // Lists 22 classes. TControl, TWinControl and TCustomForm are not among them, yet their tables
    // are built as the bases of listed ones. TFont, TSizeConstraints and TListColumn are not
    // listed either.
    for (const TClassInfo* info :
         {&TForm::StaticClassInfo(),       &TLabel::StaticClassInfo(),        &TStaticText::StaticClassInfo(),
          &TGroupBox::StaticClassInfo(),   &TButton::StaticClassInfo(),       &TEdit::StaticClassInfo(),
          &TMemo::StaticClassInfo(),       &TCheckBox::StaticClassInfo(),     &TRadioButton::StaticClassInfo(),
          &TListBox::StaticClassInfo(),    &TCheckListBox::StaticClassInfo(), &TComboBox::StaticClassInfo(),
          &TTabControl::StaticClassInfo(), &TTabSheet::StaticClassInfo(),     &TPageControl::StaticClassInfo(),
          &TListView::StaticClassInfo(),   &TBevel::StaticClassInfo(),        &TTimer::StaticClassInfo(),
          &TAnimate::StaticClassInfo(),    &TMenuItem::StaticClassInfo(),     &TPopupMenu::StaticClassInfo(),
          &TOpenDialog::StaticClassInfo()})
      rtl::RegisterClass(*info);
  });
}

}  // namespace forms
