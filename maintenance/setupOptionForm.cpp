/*
 * Edits a copy of the setup configuration. Each Windows tab selects one OsSetupParam, a run-mode
 * radio pair picks its install or uninstall step list, and clicking a step loads that
 * OneSetupParam into the pages. Tables of member pointers tie each edit, check box, memo, combo
 * box and radio button to the step field it shows. loadItemToForm fills the controls from a step,
 * and the change handlers find their sender in the same tables and write back, except while
 * m_loadingItem is set. m_curSetupParam points into the shown vector and is re-pointed or cleared
 * whenever that vector is rebuilt or replaced. editSetupOptions runs the editor modally and hands
 * back the edited copy only when OK was pressed.
 */
#include "maintenance/setupOptionForm.h"

#include <span>
#include <variant>

#include "maintenance/infFileInfoForm2.h"
#include "maintenance/processViewMain.h"
#include "maintenance/uninstallSettingForm.h"
#include "platform/forms/FormResource.h"
#include "platform/win/Files.h"
#include "tools/Mydebugmsg.h"
#include "tools/Stringtools.h"

using namespace forms;

// Set by editSetupOptions for as long as its editor lives; its deleter clears it before freeing
// the form.
TsetupOption_Form* setupOption_Form = nullptr;

namespace {

using Form = TsetupOption_Form;
using Step = OneSetupParam;

// The longest step list the configuration reads.
constexpr int kMaxStepCountLimit = 1000;
// The step count that a Max Step text which is no number stands for.
constexpr int kDefaultMaxStepCount = 6;
// The m_runMode value that selects m_installItems; shownList treats every other value as
// uninstall.
constexpr int kRunModeInstall = 3;
constexpr int kRunModeUninstall = 5;

// The help texts of the install pages, 8-bit text of code page 950 shown through the system's
// code page (they read correctly on a system whose code page is 950).
const char* const kInstallHelpLines[] = {
    "\xA6w\xB8\xCB\xAE\xC9\xB0\xF5\xA6\xE6\xA4U\xA6"
    "C\xA8"
    "B\xC6J",
    "1.\xC0\xCB\xAC"
    "d\xB5w\xC5\xE9\xACO\xA7_\xA6s\xA6"
    "b(if Check HW is Checked)",
    "2.\xC0\xCB\xAC"
    "dCommand Line Parameter",
    "3.\xB8\xD1\xB0\xA3\xAC\xDB\xC3\xF6\xC2\xEA\xA9w",
    "4.\xC0\xCB\xAC"
    "d\xACO\xA7_\xBB\xDD\xADn\xA4\xC9\xAF\xC5\xA9\xCE\xA6w\xB8\xCB",
    "5.\xB0\xF5\xA6\xE6\xA6w\xB8\xCB",
};
// Stands in for the fifth install line on the auto-DPInst page, which otherwise shares the first
// four lines with the other install pages.
const char* const kAutoDPInstHelpLine4 = "4.\xB0\xF5\xA6\xE6\xA6w\xB8\xCB";

// Lines are joined with '\n' between them, with none leading or trailing; for example {"a","b"}
// gives "a\nb". The 8-bit result is then converted by rtl::AnsiToString.
String helpText(std::initializer_list<const char*> lines) {
  AnsiString text;
  for (const char* line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return rtl::AnsiToString(text);
}

// The entries of exePathTypeComboBox and the setupExePathType each stands for.
struct ExePathTypeEntry {
  const char16_t* caption;
  int value;
};
// Combo entry i stands for kExePathTypes[i].value. loadItemToForm selects the entry whose value
// matches the step and leaves the selection unchanged when none does; exePathTypeComboBoxChange
// maps the index back.
const ExePathTypeEntry kExePathTypes[] = {
    {u"Vornel.exe Path", kSetupExePathSetupFolder},
    {u"Program Files", kSetupExePathProgramFiles},
};

// The edits of the step pages and the text setting each shows and edits.
struct EditField {
  TEdit* Form::*edit;
  String Step::*field;
};
// One loop serves every edit: loadItemToForm copies each field into its edit, and stepEditChange
// writes back only the field whose edit sent the event. An edit not listed here is never stored.
const EditField kEditFields[] = {
    {&Form::setupExeNameEdit, &Step::m_setupExe},
    {&Form::setupParamSilentEdit, &Step::SetupParamSilent},
    {&Form::setupParamNoSilentEdit, &Step::SetupParamNoSilent},
    {&Form::uninstallDisplayNameEdit, &Step::UninstallDisplayName},
    {&Form::uninstallGuidEdit, &Step::UninstallGuid},
    {&Form::msiFileNameEdit, &Step::SetupMsiFile},
    {&Form::DPinstFileNameEdit, &Step::DPInstFile},
    {&Form::uninstallDrvStoreInfEdit, &Step::UninstallDrvStoreInf},
    {&Form::uninstallDrvStoreVidPidEdit, &Step::UninstallDrvStoreVidPid},
    {&Form::hotFixExeNameEdit, &Step::HotFixExeName},
    {&Form::hotFixFileNameEdit, &Step::HotFixFileName},
    {&Form::hotFixParamSilentEdit, &Step::hotFixParamSilent},
    {&Form::hotFixParamNoSilentEdit, &Step::hotFixParamNoSilent},
    {&Form::cmdLineExeEdit, &Step::m_cmdLineExe},
    {&Form::cmdLineParamSilentEdit, &Step::m_cmdLineParam_Silent},
    {&Form::cmdLineParamNoSilentEdit, &Step::m_cmdLineParam_NoSilent},
    {&Form::m_removeOldVersionDisplayNameEdit, &Step::RemoveOldVersionDisplayName},
    {&Form::m_removeOldVersionGuidEdit, &Step::RemoveOldVersionGuid},
    {&Form::removeOldDrvStoreInfEdit, &Step::removeOldDrvStoreInf},
    {&Form::removeOldDrvStoreVidPidEdit, &Step::removeOldDrvStoreVidPid},
    {&Form::installDisplayNameEdit, &Step::InstallDisplayName},
    {&Form::installVersionEdit, &Step::InstallVersion},
    {&Form::installGuidEdit, &Step::InstallGuid},
};

// The check boxes of the step pages: checked when the setting is not 0; a click stores 1 or 0.
struct CheckField {
  TCheckBox* Form::*box;
  // Some settings are int and others bool. std::visit picks the member's type, so the same "!= 0"
  // test and 1-or-0 store serve both.
  std::variant<int Step::*, bool Step::*> field;
};
const CheckField kCheckFields[] = {
    {&Form::unLockApDllCheckBox, &Step::bUnLockApDll},
    {&Form::msiForceNoRestartCheckBox, &Step::msiForceNoRestart},
    {&Form::deviceMustExistCheckBox, &Step::DeviceMustExist},
    {&Form::showUpGradMsgCheckBox, &Step::m_showUpgradMsg},
    {&Form::noItemInProgramAndFeatureCheckBox, &Step::NoItemInProgramAndFeature},
    {&Form::stopAllSetupAfterThisItemCheckBox, &Step::m_stopAllSetupAfterThisItem},
};

// The memos that show a ';'-separated setting one part per line.
struct MemoField {
  TMemo* Form::*memo;
  String Step::*field;
};
// Loading splits the field on ';' into memo lines; stepMemoChange joins them back with
// joinMemoLines.
const MemoField kMemoFields[] = {
    {&Form::deviceStringMemo, &Step::DeviceString},
    {&Form::unLockApDllMemo, &Step::unLockApDllString},
};

// The next-step combo boxes and the link each edits.
struct ComboField {
  TComboBox* Form::*combo;
  String Step::*field;
};
// These settings hold a step's name as text, not an index. Renaming a step through
// ChangeSetupCaptionMenuClick does not change texts already stored here.
const ComboField kNextStepFields[] = {
    {&Form::upgradeTrueNextStepComboBox, &Step::UpgradelTrue_NextRunItem},
    {&Form::upgradeFalseNextStepComboBox, &Step::UpgradelFalse_NextRunItem},
    {&Form::nextSetupItemComboBox, &Step::m_nextSetupItem},
};

// The radio buttons of the step groups with the value each stands for (its Tag).
struct RadioValue {
  TRadioButton* Form::*button;
  int value;
};
// FormCreate copies each value into its button's Tag. checkByTag and the click handlers read only
// Tag, so these values are what a step stores.
const RadioValue kKindRadios[] = {
    {&Form::msiInstRadioButton, kStepMsiInstall},
    {&Form::msiUnInstRadioButton, kStepMsiUninstall},
    {&Form::DPInstInstRadioButton, kStepDPInstInstall},
    {&Form::DPInstUnInstRadioButton, kStepDPInstUninstall},
    {&Form::autoDPInstRadioButton, kStepAutoDPInstInstall},
    {&Form::autoUnDPInstRadioButton, kStepAutoDPInstUninstall},
    {&Form::setupExeRadioButton, kStepSetupExeInstall},
    {&Form::unSetupExeRadioButton, kStepSetupExeUninstall},
    {&Form::hotFixExeRadioButton, kStepHotfixInstall},
    {&Form::unHotFixExeRadioButton, kStepHotfixUninstall},
    {&Form::setupCmdLineRadioButton, kStepCmdLineInstall},
    {&Form::unSetupCmdLineRadioButton, kStepCmdLineUninstall},
    {&Form::removeDrvStoreRadioButton, kStepRemoveDrvStore},
    {&Form::removeOldVersionRadioButton, kStepRemoveOldVersion},
};
// loadItemToForm sets every silent button explicitly, checked only on a Tag match, so a SilentType
// matching none leaves all three unchecked. The other groups go through checkByTag, which leaves
// the previous choice when nothing matches.
const RadioValue kSilentRadios[] = {
    {&Form::silentByCmdParamRadioButton, kSilentByCmdParam},
    {&Form::silentAlwaysViewRadioButton, kSilentNever},
    {&Form::silentAlwaysNoViewRadioButton, kSilentAlways},
};
const RadioValue kApTypeRadios[] = {
    {&Form::apDriverTypeRadioButton, kApTypeDriver},
    {&Form::apCodecTypeRadioButton, kApTypeEncoder},
    {&Form::apPlugInTypeRadioButton, kApTypePlugin},
    {&Form::apDefaultTypeRadioButton, kApTypeAp},
};
const RadioValue kInstallOptionRadios[] = {
    {&Form::autoDPInstAlwaysOverwriteRadioButton, AlwaysInstall},
    {&Form::autoDPInstMustNewerVerRadioButton, InstallNewerVerOnly},
};

// The page each step kind edits on, and whether its install version page is shown.
struct KindPage {
  int kind;
  TTabSheet* Form::*page;
  bool installInfo;
};
// showKindPages uses the first entry for a kind. Several uninstall kinds share uninstallTabSheet.
// The two auto-DPInst kinds share one page and differ only in whether the install version page
// shows. A kind not listed here leaves every kind page hidden.
const KindPage kKindPages[] = {
    {kStepMsiInstall, &Form::msiInstTabSheet, true},
    {kStepDPInstInstall, &Form::DPInstInstTabSheet, true},
    {kStepSetupExeInstall, &Form::setupInstTabSheet, true},
    {kStepCmdLineInstall, &Form::setupCmdLineTabSheet, true},
    {kStepHotfixInstall, &Form::hotFixExeTabSheet, true},
    {kStepAutoDPInstInstall, &Form::autoDPInstTabSheet, true},
    {kStepMsiUninstall, &Form::uninstallTabSheet, false},
    {kStepDPInstUninstall, &Form::uninstallTabSheet, false},
    {kStepSetupExeUninstall, &Form::uninstallTabSheet, false},
    {kStepHotfixUninstall, &Form::uninstallTabSheet, false},
    {kStepAutoDPInstUninstall, &Form::autoDPInstTabSheet, false},
    {kStepCmdLineUninstall, &Form::setupCmdLineTabSheet, false},
    {kStepRemoveDrvStore, &Form::removeDrvStoreTabSheet, false},
    {kStepRemoveOldVersion, &Form::removeOldVersion_TabSheet, false},
};
// The pages whose tabs a kind switch hides before showing its own ("Check Device" stays).
TTabSheet* Form::*const kKindSheets[] = {
    &Form::uninstallTabSheet,    &Form::msiInstTabSheet,           &Form::DPInstInstTabSheet,
    &Form::setupCmdLineTabSheet, &Form::removeOldVersion_TabSheet, &Form::setupInstTabSheet,
    &Form::hotFixExeTabSheet,    &Form::autoDPInstTabSheet,        &Form::removeDrvStoreTabSheet,
};

// A memo's lines as one ';'-separated setting: blank lines are dropped, the others trimmed.
String joinMemoLines(const TStringList& lines) {
  String joined;
  for (int i = 0; i < lines.Count(); ++i) {
    String line = rtl::Trim(lines[i]);
    if (line.empty()) continue;
    // The separator goes only between kept lines, so the lines " a ", "" and "b" become "a;b",
    // with no leading or trailing ';'.
    if (!joined.empty()) joined += u';';
    joined += line;
  }
  return joined;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------

const std::vector<TabIndexData>& TsetupOption_Form::tabIndexTable() {
  // Built once and shared by every editor. Row i becomes tab i; its osCode is matched against
  // m_curOsCode in FormCreate and passed to getOsSetupParam when the tab is chosen.
  static const std::vector<TabIndexData> table = {
      {u"XP32", 5100032},     {u"XP64", 5200064},     {u"Vista32", 6000032}, {u"Vista64", 6000064},
      {u"Win7_32", 6100032},  {u"Win7_64", 6100064},  {u"Win8_32", 6200032}, {u"Win8_64", 6200064},
      {u"Win81_32", 6300032}, {u"Win81_64", 6300064}, {u"2000", 5000032},    {u"98SE", 4110000},
  };
  return table;
}

// The configuration is copied into m_setupIniData, so all edits touch only that copy until
// editSetupOptions returns it. The other two pointers are kept and passed on to the windows opened
// from here.
TsetupOption_Form::TsetupOption_Form(TComponent* owner, const SetupIniData* setupIniData,
                                     InstallRegData* installRegData, PresentDeviceManager* presentDeviceManager)
    : TForm(owner),
      m_setupIniData(*setupIniData),
      m_installRegData(installRegData),
      m_tabIndexData(tabIndexTable()),
      m_presentDeviceManager(presentDeviceManager) {
  TFormBinder binder(*this);
  binder.Field("setupCaptionEdit", setupCaptionEdit)
      .Field("cmdParamEdit", cmdParamEdit)
      .Field("mainFormVisibleCheckBox", mainFormVisibleCheckBox)
      .Field("saveTextIniFileCheckBox", saveTextIniFileCheckBox)
      .Field("outputDebuMsgCheckBox", outputDebuMsgCheckBox)
      .Field("osRestartTypeRadioGroup", osRestartTypeRadioGroup)
      .Field("osNoRestartRadioButton", osNoRestartRadioButton)
      .Field("osForceRestartRadioButton", osForceRestartRadioButton)
      .Field("osRestartIfRequiredRadioButton", osRestartIfRequiredRadioButton)
      .Field("osTabControl", osTabControl)
      .Field("installItemsRadioButton", installItemsRadioButton)
      .Field("uninstallItemsRadioButton", uninstallItemsRadioButton)
      .Field("maxStepLabel", maxStepLabel)
      .Field("maxStepEdit", maxStepEdit)
      .Field("itemListBox", itemListBox)
      .Field("PopupMenu1", PopupMenu1)
      .Field("okButton", okButton)
      .Field("exitButton", exitButton)
      .Field("uninstallSettingButton", uninstallSettingButton)
      .Field("viewProcessButton", viewProcessButton)
      .Field("viewInfFileButton", viewInfFileButton)
      .Field("OpenDialog1", OpenDialog1)
      .Field("silentTypeGroupBox", silentTypeGroupBox)
      .Field("silentByCmdParamRadioButton", silentByCmdParamRadioButton)
      .Field("silentAlwaysViewRadioButton", silentAlwaysViewRadioButton)
      .Field("silentAlwaysNoViewRadioButton", silentAlwaysNoViewRadioButton)
      .Field("installTypeGroupBox", installTypeGroupBox)
      .Field("msiInstRadioButton", msiInstRadioButton)
      .Field("msiUnInstRadioButton", msiUnInstRadioButton)
      .Field("DPInstInstRadioButton", DPInstInstRadioButton)
      .Field("DPInstUnInstRadioButton", DPInstUnInstRadioButton)
      .Field("autoDPInstRadioButton", autoDPInstRadioButton)
      .Field("autoUnDPInstRadioButton", autoUnDPInstRadioButton)
      .Field("setupExeRadioButton", setupExeRadioButton)
      .Field("unSetupExeRadioButton", unSetupExeRadioButton)
      .Field("hotFixExeRadioButton", hotFixExeRadioButton)
      .Field("unHotFixExeRadioButton", unHotFixExeRadioButton)
      .Field("setupCmdLineRadioButton", setupCmdLineRadioButton)
      .Field("unSetupCmdLineRadioButton", unSetupCmdLineRadioButton)
      .Field("removeDrvStoreRadioButton", removeDrvStoreRadioButton)
      .Field("removeOldVersionRadioButton", removeOldVersionRadioButton)
      .Field("apTypeGroupBox", apTypeGroupBox)
      .Field("apDriverTypeRadioButton", apDriverTypeRadioButton)
      .Field("apCodecTypeRadioButton", apCodecTypeRadioButton)
      .Field("apPlugInTypeRadioButton", apPlugInTypeRadioButton)
      .Field("apDefaultTypeRadioButton", apDefaultTypeRadioButton)
      .Field("noItemInProgramAndFeatureCheckBox", noItemInProgramAndFeatureCheckBox)
      .Field("PageControl", PageControl)
      .Field("setupInstTabSheet", setupInstTabSheet)
      .Field("exePathTypeComboBox", exePathTypeComboBox)
      .Field("setupExeNameEdit", setupExeNameEdit)
      .Field("_browserButton", _browserButton)
      .Field("setupParamSilentEdit", setupParamSilentEdit)
      .Field("setupParamNoSilentEdit", setupParamNoSilentEdit)
      .Field("parameterMemo", parameterMemo)
      .Field("uninstallTabSheet", uninstallTabSheet)
      .Field("uninstallDisplayNameEdit", uninstallDisplayNameEdit)
      .Field("uninstallGuidEdit", uninstallGuidEdit)
      .Field("unLockApDllCheckBox", unLockApDllCheckBox)
      .Field("unLockApDllMemo", unLockApDllMemo)
      .Field("autoDPInstTabSheet", autoDPInstTabSheet)
      .Field("AutoDPInstMsgLabel", AutoDPInstMsgLabel)
      .Field("msiInstTabSheet", msiInstTabSheet)
      .Field("msiFileNameEdit", msiFileNameEdit)
      .Field("msiInstBrowserButton", msiInstBrowserButton)
      .Field("msiForceNoRestartCheckBox", msiForceNoRestartCheckBox)
      .Field("MsiInstMsgLabel", MsiInstMsgLabel)
      .Field("DPInstInstTabSheet", DPInstInstTabSheet)
      .Field("DPinstFileNameEdit", DPinstFileNameEdit)
      .Field("DPInstBrowserButton", DPInstBrowserButton)
      .Field("DPInstMsgLabel", DPInstMsgLabel)
      .Field("checkDeviceTabSheet", checkDeviceTabSheet)
      .Field("deviceMustExistCheckBox", deviceMustExistCheckBox)
      .Field("deviceStringMemo", deviceStringMemo)
      .Field("removeDrvStoreTabSheet", removeDrvStoreTabSheet)
      .Field("uninstallDrvStoreInfEdit", uninstallDrvStoreInfEdit)
      .Field("uninstallDrvStoreVidPidEdit", uninstallDrvStoreVidPidEdit)
      .Field("hotFixExeTabSheet", hotFixExeTabSheet)
      .Field("hotFixExeNameEdit", hotFixExeNameEdit)
      .Field("hotFixFileNameEdit", hotFixFileNameEdit)
      .Field("hotFixBrowserButton", hotFixBrowserButton)
      .Field("hotFixParamSilentEdit", hotFixParamSilentEdit)
      .Field("hotFixParamNoSilentEdit", hotFixParamNoSilentEdit)
      .Field("setupCmdLineTabSheet", setupCmdLineTabSheet)
      .Field("cmdLineExeEdit", cmdLineExeEdit)
      .Field("cmdLineParamSilentEdit", cmdLineParamSilentEdit)
      .Field("cmdLineParamNoSilentEdit", cmdLineParamNoSilentEdit)
      .Field("cmdLineMacroMemo", cmdLineMacroMemo)
      .Field("removeOldVersion_TabSheet", removeOldVersion_TabSheet)
      .Field("m_removeOldVersionDisplayNameEdit", m_removeOldVersionDisplayNameEdit)
      .Field("m_removeOldVersionGuidEdit", m_removeOldVersionGuidEdit)
      .Field("removeOldDrvStoreInfEdit", removeOldDrvStoreInfEdit)
      .Field("removeOldDrvStoreVidPidEdit", removeOldDrvStoreVidPidEdit)
      .Field("optionPageControl", optionPageControl)
      .Field("installInfoTabSheet", installInfoTabSheet)
      .Field("autoDPInstAlwaysOverwriteRadioButton", autoDPInstAlwaysOverwriteRadioButton)
      .Field("autoDPInstMustNewerVerRadioButton", autoDPInstMustNewerVerRadioButton)
      .Field("installDisplayNameEdit", installDisplayNameEdit)
      .Field("installVersionEdit", installVersionEdit)
      .Field("installGuidEdit", installGuidEdit)
      .Field("showUpGradMsgCheckBox", showUpGradMsgCheckBox)
      .Field("nextStepTabSheet", nextStepTabSheet)
      .Field("upgradeTrueNextStepComboBox", upgradeTrueNextStepComboBox)
      .Field("upgradeFalseNextStepComboBox", upgradeFalseNextStepComboBox)
      .Field("nextSetupItemComboBox", nextSetupItemComboBox)
      .Field("stopAllSetupAfterThisItemCheckBox", stopAllSetupAfterThisItemCheckBox);
  binder.Method("FormCreate", &Form::FormCreate)
      .Method("FormDestroy", &Form::FormDestroy)
      .Method("osTabControlChange", &Form::osTabControlChange)
      .Method("itemListBoxClick", &Form::itemListBoxClick)
      .Method("installUninstallItemsRadioButtonClick", &Form::installUninstallItemsRadioButtonClick)
      .Method("ChangeSetupCaptionMenuClick", &Form::ChangeSetupCaptionMenuClick)
      .Method("moveUpMenuClick", &Form::moveUpMenuClick)
      .Method("moveDownMenuClick", &Form::moveDownMenuClick)
      .Method("copyItemMenuClick", &Form::copyItemMenuClick)
      .Method("pastItemMenuClick", &Form::pastItemMenuClick)
      .Method("copyOsMemuClick", &Form::copyOsMemuClick)
      .Method("pasteOsMenuClick", &Form::pasteOsMenuClick)
      .Method("okButtonClick", &Form::okButtonClick)
      .Method("exitButtonClick", &Form::exitButtonClick)
      .Method("uninstallSettingButtonClick", &Form::uninstallSettingButtonClick)
      .Method("viewProcessButtonClick", &Form::viewProcessButtonClick)
      .Method("viewInfFileButtonClick", &Form::viewInfFileButtonClick)
      .Method("setupTypeRadioButtonClick", &Form::setupTypeRadioButtonClick)
      .Method("silentTypeRadioButtonClick", &Form::silentTypeRadioButtonClick)
      .Method("apTypeRadioButtonClick", &Form::apTypeRadioButtonClick)
      .Method("InstOptionRadioButtonClick", &Form::InstOptionRadioButtonClick)
      .Method("stepEditChange", &Form::stepEditChange)
      .Method("stepCheckBoxClick", &Form::stepCheckBoxClick)
      .Method("stepMemoChange", &Form::stepMemoChange)
      .Method("nextStepComboBoxChange", &Form::nextStepComboBoxChange)
      .Method("exePathTypeComboBoxChange", &Form::exePathTypeComboBoxChange)
      .Method("_browserButtonClick", &Form::_browserButtonClick)
      .Method("msiInstBrowserButtonClick", &Form::msiInstBrowserButtonClick)
      .Method("DPInstBrowserButtonClick", &Form::DPInstBrowserButtonClick)
      .Method("hotFixBrowserButtonClick", &Form::hotFixBrowserButtonClick);
  // Only after Load are the control fields set, so the radio groups below must be gathered after
  // it.
  binder.Load("TsetupOption_Form");

  // Each group keeps its table's order, which is the order checkByTag searches.
  auto group = [this](const auto& table, std::vector<TRadioButton*>& buttons) {
    for (const RadioValue& entry : table) buttons.push_back(this->*entry.button);
  };
  group(kKindRadios, m_kindRadioButtons);
  group(kSilentRadios, m_silentRadioButtons);
  group(kApTypeRadios, m_apTypeRadioButtons);
  group(kInstallOptionRadios, m_installOptionRadioButtons);
}

TsetupOption_Form::~TsetupOption_Form() = default;

void TsetupOption_Form::FormCreate(TObject*) {
  const String installHelp = helpText({kInstallHelpLines[0], kInstallHelpLines[1], kInstallHelpLines[2],
                                       kInstallHelpLines[3], kInstallHelpLines[4], kInstallHelpLines[5]});
  // Both of these pages show the same six-line text.
  DPInstMsgLabel->Caption = installHelp;
  MsiInstMsgLabel->Caption = installHelp;
  AutoDPInstMsgLabel->Caption = helpText(
      {kInstallHelpLines[0], kInstallHelpLines[1], kInstallHelpLines[2], kInstallHelpLines[3], kAutoDPInstHelpLine4});

  // Each path macro is listed with its folder as a reference for the command-line step edits.
  for (const auto& [macro, folder] : g_pathMacroMap) cmdLineMacroMemo->Lines->Add(macro + u"  ==>  " + folder);
  parameterMemo->Lines->Add(u"/s /v\"/qn\"  ==> Setup.exe silent");
  parameterMemo->Lines->Add(u"/f2 ==> Old InstallShield Setup.exe Log to DVD problem");
  for (const ExePathTypeEntry& entry : kExePathTypes) exePathTypeComboBox->Items->Add(entry.caption);

  cmdParamEdit->SetText(m_setupIniData.CmdLineParameter);
  setupCaptionEdit->SetText(m_setupIniData.SetupCaption);
  maxStepEdit->SetText(rtl::IntToStr(m_setupIniData.MaxStepCount));
  mainFormVisibleCheckBox->SetChecked(m_setupIniData.MainFormVisible == 1);
  // A restart type other than 1, 2 or 3 leaves whichever button the resource checked.
  // okButtonClick maps the buttons back and keeps the old value when none is checked.
  switch (m_setupIniData.OsRestartType) {
    case 2: osRestartIfRequiredRadioButton->SetChecked(true); break;
    case 1: osForceRestartRadioButton->SetChecked(true); break;
    case 3: osNoRestartRadioButton->SetChecked(true); break;
    default: break;
  }
  outputDebuMsgCheckBox->SetChecked(m_setupIniData.bOutputDebugString != 0);
  saveTextIniFileCheckBox->SetChecked(m_setupIniData.m_bSaveTextIniFile != 0);

  // The Tags must be in place before osTabControlChange loads the first step, because checkByTag
  // and the click handlers compare against them.
  for (std::span<const RadioValue> table :
       {std::span<const RadioValue>(kKindRadios), std::span<const RadioValue>(kSilentRadios),
        std::span<const RadioValue>(kApTypeRadios), std::span<const RadioValue>(kInstallOptionRadios)})
    for (const RadioValue& entry : table) (this->*entry.button)->Tag = entry.value;

  // Tab i shows row i of m_tabIndexData.
  osTabControl->Tabs->Clear();
  for (const TabIndexData& row : m_tabIndexData) osTabControl->Tabs->Add(row.caption);
  // The last matching row wins. When no row matches m_curOsCode, the tab index stays as the
  // resource set it.
  for (size_t i = 0; i < m_tabIndexData.size(); ++i)
    if (m_tabIndexData[i].osCode == m_setupIniData.m_curOsCode) osTabControl->SetTabIndex(static_cast<int>(i));

  // Called directly so the step list of the selected tab is shown when the form opens.
  osTabControlChange(osTabControl);
}

void TsetupOption_Form::FormDestroy(TObject*) {
  rtl::FreeAndNil(uninstallSetting_Form);
  m_clipboardSetupParam.reset();
  m_clipboardOsSetupParam.reset();
}

// ---- Windows tabs and the step list -----------------------------------------------------

std::vector<OneSetupParam>* TsetupOption_Form::shownList() {
  // Null until a tab has been chosen; the list returned is the one matching the tab's run mode.
  if (!m_curOsSetupParam) return nullptr;
  return m_curOsSetupParam->m_runMode == kRunModeInstall ? &m_curOsSetupParam->m_installItems
                                                         : &m_curOsSetupParam->m_uninstallItems;
}

// Needs m_curOsSetupParam. Its callers reach it only after shownList or m_curSetupParam has been
// checked, and both imply a chosen tab.
int TsetupOption_Form::shownIndex() const {
  return m_curOsSetupParam->m_runMode == kRunModeInstall ? m_curOsSetupParam->getCurInstallIndex()
                                                         : m_curOsSetupParam->getCurUninstallIndex();
}

// The chosen index is kept per list, so coming back to a tab or run mode reselects its last step.
void TsetupOption_Form::setShownIndex(int index) {
  if (m_curOsSetupParam->m_runMode == kRunModeInstall)
    m_curOsSetupParam->setCurInstallIndex(index);
  else
    m_curOsSetupParam->setCurUninstallIndex(index);
}

void TsetupOption_Form::osTabControlChange(TObject*) {
  const int tab = osTabControl->TabIndex();
  // A tab index of -1 (no tab) or beyond the table is ignored.
  if (tab < 0 || tab >= static_cast<int>(m_tabIndexData.size())) return;
  m_curOsSetupParam = m_setupIniData.getOsSetupParam(m_tabIndexData[static_cast<size_t>(tab)].osCode);
  showOsEntry();
}

void TsetupOption_Form::showOsEntry() {
  TRadioButton* runMode =
      m_curOsSetupParam->m_runMode == kRunModeInstall ? installItemsRadioButton : uninstallItemsRadioButton;
  // When the right button is already checked, the list is rebuilt here. Otherwise checking it runs
  // installUninstallItemsRadioButtonClick, which stores the mode and rebuilds.
  if (runMode->Checked())
    refreshItemList();
  else
    runMode->SetChecked(true);  // its click stores the run mode and rebuilds the list
}

void TsetupOption_Form::installUninstallItemsRadioButtonClick(TObject*) {
  if (!m_curOsSetupParam) return;
  // The mode follows the install button alone: checked means install, anything else means
  // uninstall.
  m_curOsSetupParam->m_runMode = installItemsRadioButton->Checked() ? kRunModeInstall : kRunModeUninstall;
  refreshItemList();
}

void TsetupOption_Form::refreshItemList() {
  itemListBox->Clear();
  std::vector<OneSetupParam>* list = shownList();
  if (!list) return;
  {
    TStringList::UpdateBatch batch(*itemListBox->Items);
    // At most kMaxStepCountLimit names are listed. With 1200 steps, 1000 rows appear and steps
    // 1000 to 1199 can never be selected, since both index checks use the list box count.
    for (size_t i = 0; i < list->size() && i < static_cast<size_t>(kMaxStepCountLimit); ++i)
      itemListBox->Items->Add((*list)[i].SetupApName);
  }
  const int index = shownIndex();
  // A saved index outside the listed rows, for example -1, gives a null step, and loadItemToForm
  // then leaves the controls as they were.
  m_curSetupParam = index >= 0 && index < itemListBox->Count() ? &(*list)[static_cast<size_t>(index)] : nullptr;
  itemListBox->SetItemIndex(index);
  loadItemToForm(m_curSetupParam);
}

void TsetupOption_Form::itemListBoxClick(TObject*) {
  const int index = itemListBox->ItemIndex();
  std::vector<OneSetupParam>* list = shownList();
  if (index < 0 || !list || index >= static_cast<int>(list->size())) return;
  setShownIndex(index);
  m_curSetupParam = &(*list)[static_cast<size_t>(index)];
  loadItemToForm(m_curSetupParam);
}

void TsetupOption_Form::ChangeSetupCaptionMenuClick(TObject*) {
  if (!m_curSetupParam) return;
  const String oldName = m_curSetupParam->SetupApName;
  const String name = InputBox(u"Setup AP Name", u"Input Name", oldName);
  // An unchanged name, including one handed back unedited, ends here with nothing stored.
  if (name == oldName) return;
  // A name made only of blanks is refused as well as an empty one.
  if (rtl::Trim(name).empty()) {
    ShowMessage(u"A step needs a name; the step keeps its name \"" + oldName + u"\".");
    return;
  }
  // Names are kept unique only within the shown list; the other run mode's list and other tabs may
  // repeat a name.
  if (refuseNameOfAnotherStep(name, u"the step keeps its name \"" + oldName + u"\".")) return;
  m_curSetupParam->SetupApName = name;
  refreshItemList();
}

bool TsetupOption_Form::refuseNameOfAnotherStep(const String& name, const String& instead) {
  // Needs m_curSetupParam set, which implies a shown list. The step itself is skipped by address,
  // so keeping its own name is never refused.
  for (const OneSetupParam& other : *shownList()) {
    if (&other != m_curSetupParam && other.SetupApName == name) {
      ShowMessage(u"Another step of this list is named \"" + name + u"\" already; " + instead);
      return true;
    }
  }
  return false;
}

void TsetupOption_Form::moveItem(int delta) {
  if (!m_curSetupParam) return;
  std::vector<OneSetupParam>& list = *shownList();
  const int from = shownIndex();
  const int to = from + delta;
  // For example, moving the first step up gives -1 and moving the last step down gives Count, and
  // both are refused.
  if (to < 0 || to > itemListBox->Count() - 1) return;
  // The two steps are swapped by copying them. The saved index moves to the step's new place, so
  // the rebuilt list re-points m_curSetupParam at the moved step.
  OneSetupParam neighbour = list[static_cast<size_t>(to)];
  list[static_cast<size_t>(to)] = list[static_cast<size_t>(from)];
  list[static_cast<size_t>(from)] = neighbour;
  setShownIndex(to);
  refreshItemList();
}

void TsetupOption_Form::moveUpMenuClick(TObject*) {
  moveItem(-1);
}
void TsetupOption_Form::moveDownMenuClick(TObject*) {
  moveItem(+1);
}

void TsetupOption_Form::copyItemMenuClick(TObject*) {
  if (!m_curSetupParam) return;
  // The clipboard is an independent copy, so later edits to the step do not reach it; after the
  // first copy the same object is overwritten.
  if (m_clipboardSetupParam)
    *m_clipboardSetupParam = *m_curSetupParam;
  else
    m_clipboardSetupParam = std::make_unique<OneSetupParam>(*m_curSetupParam);
}

void TsetupOption_Form::pastItemMenuClick(TObject*) {
  if (!m_clipboardSetupParam || !m_curSetupParam) return;
  // The pasted step is renamed "Copy_From_" plus the clipboard's name, so a clipboard step
  // "Driver" arrives as "Copy_From_Driver". Nothing is pasted when another step already has that
  // name.
  const String name = u"Copy_From_" + m_clipboardSetupParam->SetupApName;
  if (refuseNameOfAnotherStep(name, u"nothing is pasted.")) return;
  *m_curSetupParam = *m_clipboardSetupParam;
  m_curSetupParam->SetupApName = name;
  loadItemToForm(m_curSetupParam);
  const int selected = itemListBox->ItemIndex();
  // Only the selected row's text is replaced; the rest of the list box stays as it was.
  if (selected >= 0) itemListBox->Items->SetString(selected, m_curSetupParam->SetupApName);
}

void TsetupOption_Form::copyOsMemuClick(TObject*) {
  if (!m_curOsSetupParam) return;
  if (m_clipboardOsSetupParam)
    *m_clipboardOsSetupParam = *m_curOsSetupParam;
  else
    m_clipboardOsSetupParam = std::make_unique<OsSetupParam>(*m_curOsSetupParam);
}

void TsetupOption_Form::pasteOsMenuClick(TObject*) {
  if (!m_clipboardOsSetupParam || !m_curOsSetupParam) return;
  m_curOsSetupParam->pasteItemsFrom(*m_clipboardOsSetupParam);
  // pasteItemsFrom replaces the current tab's step lists with the clipboard's; showOsEntry then
  // rebuilds the list and picks the step from the saved index.
  m_curSetupParam = nullptr;  // pointed into the lists just replaced
  showOsEntry();
}

// ---- OK, Exit and the other windows -----------------------------------------------------

void TsetupOption_Form::okButtonClick(TObject*) {
  m_setupIniData.setCmdLineParameter(cmdParamEdit->Text());
  m_setupIniData.setSetupCaption(setupCaptionEdit->Text());
  // The count is taken as typed; reading the configuration keeps a list within its limit.
  m_setupIniData.MaxStepCount = rtl::StrToIntDef(maxStepEdit->Text(), kDefaultMaxStepCount);
  m_setupIniData.MainFormVisible = mainFormVisibleCheckBox->Checked() ? 1 : 0;
  if (osRestartIfRequiredRadioButton->Checked())
    m_setupIniData.OsRestartType = 2;
  else if (osForceRestartRadioButton->Checked())
    m_setupIniData.OsRestartType = 1;
  else if (osNoRestartRadioButton->Checked())
    m_setupIniData.OsRestartType = 3;
  m_setupIniData.bOutputDebugString = outputDebuMsgCheckBox->Checked() ? 1 : 0;
  // The global debug-output flag changes at once, although the edited data itself reaches the
  // caller only through editSetupOptions.
  g_bOutputDebugString = m_setupIniData.bOutputDebugString;
  m_setupIniData.m_bSaveTextIniFile = saveTextIniFileCheckBox->Checked() ? 1 : 0;

  // editSetupOptions returns the edited copy only when this flag is set. Closing any other way,
  // such as with Exit, returns nothing.
  m_bOkPressed = true;
  // In a modal run, setting ModalResult ends ShowModal; otherwise the form simply closes.
  if (Modal())
    ModalResult = mrOk;
  else
    Close();
}

void TsetupOption_Form::exitButtonClick(TObject*) {
  Close();
}

void TsetupOption_Form::uninstallSettingButtonClick(TObject*) {
  // The uninstall settings window is given this editor's copy, not the configuration the editor
  // was opened with.
  showUninstallSettingForm(this, &m_setupIniData, m_installRegData, m_presentDeviceManager);
}

void TsetupOption_Form::viewProcessButtonClick(TObject*) {
  // The process viewer is owned by the main window, so it can outlive this editor; the INF browser
  // below is created with this editor as its owner.
  showViewProcessForm(Application->MainForm());
}

void TsetupOption_Form::viewInfFileButtonClick(TObject*) {
  showInfFileInfoForm(this, m_presentDeviceManager);
}

// ---- the step settings pages ------------------------------------------------------------

OneSetupParam* TsetupOption_Form::editedStep() const {
  // Every write-back handler goes through this, so nothing is stored while loadItemToForm fills
  // the controls.
  return m_loadingItem ? nullptr : m_curSetupParam;
}

// The first button whose Tag equals the value is checked; when none matches, the group is left
// unchanged.
void TsetupOption_Form::checkByTag(const std::vector<TRadioButton*>& group, int value) {
  for (TRadioButton* button : group) {
    if (button->Tag == value) {
      button->SetChecked(true);
      return;
    }
  }
}

void TsetupOption_Form::loadItemToForm(OneSetupParam* item) {
  if (!item) return;
  // Filling the controls raises their change events; they must not write back what they show.
  struct Loading {
    bool& flag;
    bool was;
    // The old flag value is restored rather than false, and the destructor also restores it when
    // loading is left by an exception.
    explicit Loading(bool& f) : flag(f), was(f) { flag = true; }
    ~Loading() { flag = was; }
  } loading(m_loadingItem);

  for (size_t i = 0; i < std::size(kExePathTypes); ++i)
    if (kExePathTypes[i].value == item->setupExePathType) exePathTypeComboBox->SetItemIndex(static_cast<int>(i));
  for (const EditField& entry : kEditFields) (this->*entry.edit)->SetText(item->*entry.field);
  for (const CheckField& entry : kCheckFields) {
    const bool set = std::visit([&](auto member) { return item->*member != 0; }, entry.field);
    (this->*entry.box)->SetChecked(set);
  }
  // SilentType is set here button by button rather than through checkByTag.
  for (TRadioButton* button : m_silentRadioButtons) button->SetChecked(button->Tag == item->SilentType);
  checkByTag(m_kindRadioButtons, item->MsiDPinstExeType);
  checkByTag(m_apTypeRadioButtons, item->SetupApType);
  checkByTag(m_installOptionRadioButtons, item->InstallOption);
  for (const MemoField& entry : kMemoFields) {
    TMemo* memo = this->*entry.memo;
    TStringList::UpdateBatch batch(*memo->Lines);
    splitString(item->*entry.field, memo->Lines, ';');
  }
  for (const ComboField& entry : kNextStepFields) {
    TComboBox* combo = this->*entry.combo;
    // The choices are rebuilt on every load from the current step names plus "NULL". SetText then
    // shows the stored text even when it names no listed step.
    combo->Items->Clear();
    combo->Items->AddStrings(*itemListBox->Items);
    combo->Items->Add(u"NULL");
    combo->SetText(item->*entry.field);
  }
}

void TsetupOption_Form::showKindPages(int kind) {
  // Every kind page is hidden first, so only the chosen kind's page remains visible; "Check
  // Device" is not in kKindSheets and stays.
  for (TTabSheet* Form::*sheet : kKindSheets) (this->*sheet)->TabVisible = false;
  for (const KindPage& entry : kKindPages) {
    if (entry.kind != kind) continue;
    TTabSheet* page = this->*entry.page;
    page->TabVisible = true;
    PageControl->SetActivePage(page);
    installInfoTabSheet->TabVisible = entry.installInfo;
    // When the install version page disappears while it is showing, the next-step page is shown
    // instead.
    if (!entry.installInfo && optionPageControl->ActivePage() == installInfoTabSheet)
      optionPageControl->SetActivePage(nextStepTabSheet);
    return;
  }
}

void TsetupOption_Form::setupTypeRadioButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TRadioButton*>(Sender);
  if (!button) return;
  // The kind is stored only outside loading, but the page switch runs in both cases, so a loaded
  // step also shows its pages.
  if (OneSetupParam* step = editedStep()) step->MsiDPinstExeType = button->Tag;
  showKindPages(button->Tag);
}

void TsetupOption_Form::silentTypeRadioButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TRadioButton*>(Sender);
  if (OneSetupParam* step = editedStep(); step && button) step->SilentType = button->Tag;
}

void TsetupOption_Form::apTypeRadioButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TRadioButton*>(Sender);
  if (OneSetupParam* step = editedStep(); step && button) step->SetupApType = button->Tag;
}

void TsetupOption_Form::InstOptionRadioButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TRadioButton*>(Sender);
  if (OneSetupParam* step = editedStep(); step && button) step->InstallOption = button->Tag;
}

void TsetupOption_Form::stepEditChange(TObject* Sender) {
  OneSetupParam* step = editedStep();
  if (!step) return;
  for (const EditField& entry : kEditFields)
    if (this->*entry.edit == Sender) step->*entry.field = (this->*entry.edit)->Text();
}

void TsetupOption_Form::stepCheckBoxClick(TObject* Sender) {
  OneSetupParam* step = editedStep();
  if (!step) return;
  for (const CheckField& entry : kCheckFields) {
    if (this->*entry.box != Sender) continue;
    const bool checked = (this->*entry.box)->Checked();
    // A bool setting stores true or false and an int setting stores 1 or 0.
    std::visit([&](auto member) { step->*member = checked ? 1 : 0; }, entry.field);
  }
}

void TsetupOption_Form::stepMemoChange(TObject* Sender) {
  OneSetupParam* step = editedStep();
  if (!step) return;
  for (const MemoField& entry : kMemoFields)
    if (this->*entry.memo == Sender) step->*entry.field = joinMemoLines(*(this->*entry.memo)->Lines);
}

void TsetupOption_Form::nextStepComboBoxChange(TObject* Sender) {
  OneSetupParam* step = editedStep();
  if (!step) return;
  for (const ComboField& entry : kNextStepFields)
    if (this->*entry.combo == Sender) step->*entry.field = (this->*entry.combo)->Text();
}

void TsetupOption_Form::exePathTypeComboBoxChange(TObject*) {
  OneSetupParam* step = editedStep();
  const int index = exePathTypeComboBox->ItemIndex();
  // An index of -1 or one beyond the table leaves the setting unchanged.
  if (step && index >= 0 && index < static_cast<int>(std::size(kExePathTypes)))
    step->setupExePathType = kExePathTypes[index].value;
}

void TsetupOption_Form::browseInto(TEdit* edit, const String& initialFile, const String& folder, const String& filter) {
  if (!editedStep()) return;
  // The dialog opens on the current file when it exists; otherwise it opens on the setup folder
  // with no file name.
  if (!initialFile.empty() && win::FileExists(initialFile)) {
    OpenDialog1->FileName = initialFile;
    OpenDialog1->InitialDir = rtl::ExtractFilePath(initialFile);
  } else {
    OpenDialog1->FileName = String();
    OpenDialog1->InitialDir = getSetupExeFolder();
  }
  OpenDialog1->Filter = filter;
  OpenDialog1->FilterIndex = 1;
  if (!OpenDialog1->Execute()) return;
  const String chosen = OpenDialog1->FileName;
  // The setting holds a path relative to its folder, so a file elsewhere cannot be named by it.
  if (chosen.size() <= folder.size() || !rtl::SameText(std::u16string_view(chosen).substr(0, folder.size()), folder)) {
    ShowMessage(u"\"" + chosen + u"\" is not in the folder \"" + folder + u"\"; the setting is not changed.");
    return;
  }
  edit->SetText(chosen.substr(folder.size()));
}

void TsetupOption_Form::_browserButtonClick(TObject*) {
  if (!m_curSetupParam) return;
  // The setup executable is placed relative to the step's own base path, which the step supplies.
  browseInto(setupExeNameEdit, m_curSetupParam->getSetupExeFullPath(), m_curSetupParam->getSetupExeBasePath(),
             u"Msi Files (*.msi)|*.msi|Exe Files (*.exe)|*.exe");
}

void TsetupOption_Form::msiInstBrowserButtonClick(TObject*) {
  if (!m_curSetupParam) return;
  // The MSI file and DPInst settings are relative to the setup folder, so the full path is rebuilt
  // before the existence test.
  browseInto(msiFileNameEdit, getSetupExeFolder() + m_curSetupParam->SetupMsiFile, getSetupExeFolder(),
             u"Msi Files (*.msi)|*.msi|Exe Files (*.exe)|*.exe");
}

void TsetupOption_Form::DPInstBrowserButtonClick(TObject*) {
  if (!m_curSetupParam) return;
  browseInto(DPinstFileNameEdit, getSetupExeFolder() + m_curSetupParam->DPInstFile, getSetupExeFolder(),
             u"Exe Files (*.exe)|*.exe");
}

void TsetupOption_Form::hotFixBrowserButtonClick(TObject*) {
  if (!m_curSetupParam) return;
  // The hotfix file setting is tested as stored, without the setup folder in front, while the
  // chosen file is still cut relative to that folder.
  browseInto(hotFixFileNameEdit, m_curSetupParam->HotFixFileName, getSetupExeFolder(),
             u"Msu Files (*.msu)|*.msu|Msi Files (*.msi)|*.msi");
}

// ---- opening the editor -----------------------------------------------------------------

std::optional<SetupIniData> editSetupOptions(TComponent* owner, const SetupIniData& live,
                                             InstallRegData* installRegData,
                                             PresentDeviceManager* presentDeviceManager) {
  // The deleter clears setupOption_Form before freeing the form, on every way out of this
  // function, exceptions included.
  std::unique_ptr<TsetupOption_Form, void (*)(TsetupOption_Form*)> editor(
      rtl::New<TsetupOption_Form>(owner, &live, installRegData, presentDeviceManager), [](TsetupOption_Form* form) {
        setupOption_Form = nullptr;
        form->Free();
      });
  setupOption_Form = editor.get();
  editor->ShowModal();
  if (!editor->m_bOkPressed) return std::nullopt;
  // The returned value is copied from the editor before the deleter frees it; the configuration
  // passed in as live is never changed.
  return editor->m_setupIniData;
}
