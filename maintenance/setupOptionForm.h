// The configuration editor: the global settings, the twelve Windows tabs with their install and
// uninstall step lists, and the pages that edit one step, all on a working copy of the
// configuration that the caller takes over when OK closes the window.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/Setupinidata.h"
#include "platform/forms/ComCtrls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

class InstallRegData;
class PresentDeviceManager;

// One Windows tab: its caption and the OS code of the entry it shows.
struct TabIndexData {
  String caption;
  int osCode;
};

class TsetupOption_Form : public forms::TForm {
 public:
  TsetupOption_Form(forms::TComponent* owner, const SetupIniData* setupIniData, InstallRegData* installRegData,
                    PresentDeviceManager* presentDeviceManager);
  ~TsetupOption_Form() override;

  // The tabs in their order, one row each.
  static const std::vector<TabIndexData>& tabIndexTable();

  // Read by the caller once the modal loop has ended.
  bool m_bOkPressed = false;
  SetupIniData m_setupIniData;

  // Frame.
  forms::TEdit* setupCaptionEdit = nullptr;
  forms::TEdit* cmdParamEdit = nullptr;
  forms::TCheckBox* mainFormVisibleCheckBox = nullptr;
  forms::TCheckBox* saveTextIniFileCheckBox = nullptr;
  forms::TCheckBox* outputDebuMsgCheckBox = nullptr;
  forms::TGroupBox* osRestartTypeRadioGroup = nullptr;
  forms::TRadioButton* osNoRestartRadioButton = nullptr;
  forms::TRadioButton* osForceRestartRadioButton = nullptr;
  forms::TRadioButton* osRestartIfRequiredRadioButton = nullptr;
  forms::TTabControl* osTabControl = nullptr;
  forms::TRadioButton* installItemsRadioButton = nullptr;
  forms::TRadioButton* uninstallItemsRadioButton = nullptr;
  forms::TLabel* maxStepLabel = nullptr;
  forms::TEdit* maxStepEdit = nullptr;
  forms::TListBox* itemListBox = nullptr;
  forms::TPopupMenu* PopupMenu1 = nullptr;
  forms::TButton* okButton = nullptr;
  forms::TButton* exitButton = nullptr;
  forms::TButton* uninstallSettingButton = nullptr;
  forms::TButton* viewProcessButton = nullptr;
  forms::TButton* viewInfFileButton = nullptr;
  forms::TOpenDialog* OpenDialog1 = nullptr;

  // Step settings: the groups on the tab control.
  forms::TGroupBox* silentTypeGroupBox = nullptr;
  forms::TRadioButton* silentByCmdParamRadioButton = nullptr;
  forms::TRadioButton* silentAlwaysViewRadioButton = nullptr;
  forms::TRadioButton* silentAlwaysNoViewRadioButton = nullptr;
  forms::TGroupBox* installTypeGroupBox = nullptr;
  forms::TRadioButton* msiInstRadioButton = nullptr;
  forms::TRadioButton* msiUnInstRadioButton = nullptr;
  forms::TRadioButton* DPInstInstRadioButton = nullptr;
  forms::TRadioButton* DPInstUnInstRadioButton = nullptr;
  forms::TRadioButton* autoDPInstRadioButton = nullptr;
  forms::TRadioButton* autoUnDPInstRadioButton = nullptr;
  forms::TRadioButton* setupExeRadioButton = nullptr;
  forms::TRadioButton* unSetupExeRadioButton = nullptr;
  forms::TRadioButton* hotFixExeRadioButton = nullptr;
  forms::TRadioButton* unHotFixExeRadioButton = nullptr;
  forms::TRadioButton* setupCmdLineRadioButton = nullptr;
  forms::TRadioButton* unSetupCmdLineRadioButton = nullptr;
  forms::TRadioButton* removeDrvStoreRadioButton = nullptr;
  forms::TRadioButton* removeOldVersionRadioButton = nullptr;
  forms::TGroupBox* apTypeGroupBox = nullptr;
  forms::TRadioButton* apDriverTypeRadioButton = nullptr;
  forms::TRadioButton* apCodecTypeRadioButton = nullptr;
  forms::TRadioButton* apPlugInTypeRadioButton = nullptr;
  forms::TRadioButton* apDefaultTypeRadioButton = nullptr;
  forms::TCheckBox* noItemInProgramAndFeatureCheckBox = nullptr;

  // Step settings: the pages of PageControl.
  forms::TPageControl* PageControl = nullptr;
  forms::TTabSheet* setupInstTabSheet = nullptr;
  forms::TComboBox* exePathTypeComboBox = nullptr;
  forms::TEdit* setupExeNameEdit = nullptr;
  forms::TButton* _browserButton = nullptr;
  forms::TEdit* setupParamSilentEdit = nullptr;
  forms::TEdit* setupParamNoSilentEdit = nullptr;
  forms::TMemo* parameterMemo = nullptr;
  forms::TTabSheet* uninstallTabSheet = nullptr;
  forms::TEdit* uninstallDisplayNameEdit = nullptr;
  forms::TEdit* uninstallGuidEdit = nullptr;
  forms::TCheckBox* unLockApDllCheckBox = nullptr;
  forms::TMemo* unLockApDllMemo = nullptr;
  forms::TTabSheet* autoDPInstTabSheet = nullptr;
  forms::TLabel* AutoDPInstMsgLabel = nullptr;
  forms::TTabSheet* msiInstTabSheet = nullptr;
  forms::TEdit* msiFileNameEdit = nullptr;
  forms::TButton* msiInstBrowserButton = nullptr;
  forms::TCheckBox* msiForceNoRestartCheckBox = nullptr;
  forms::TLabel* MsiInstMsgLabel = nullptr;
  forms::TTabSheet* DPInstInstTabSheet = nullptr;
  forms::TEdit* DPinstFileNameEdit = nullptr;
  forms::TButton* DPInstBrowserButton = nullptr;
  forms::TLabel* DPInstMsgLabel = nullptr;
  forms::TTabSheet* checkDeviceTabSheet = nullptr;
  forms::TCheckBox* deviceMustExistCheckBox = nullptr;
  forms::TMemo* deviceStringMemo = nullptr;
  forms::TTabSheet* removeDrvStoreTabSheet = nullptr;
  forms::TEdit* uninstallDrvStoreInfEdit = nullptr;
  forms::TEdit* uninstallDrvStoreVidPidEdit = nullptr;
  forms::TTabSheet* hotFixExeTabSheet = nullptr;
  forms::TEdit* hotFixExeNameEdit = nullptr;
  forms::TEdit* hotFixFileNameEdit = nullptr;
  forms::TButton* hotFixBrowserButton = nullptr;
  forms::TEdit* hotFixParamSilentEdit = nullptr;
  forms::TEdit* hotFixParamNoSilentEdit = nullptr;
  forms::TTabSheet* setupCmdLineTabSheet = nullptr;
  forms::TEdit* cmdLineExeEdit = nullptr;
  forms::TEdit* cmdLineParamSilentEdit = nullptr;
  forms::TEdit* cmdLineParamNoSilentEdit = nullptr;
  forms::TMemo* cmdLineMacroMemo = nullptr;
  forms::TTabSheet* removeOldVersion_TabSheet = nullptr;
  forms::TEdit* m_removeOldVersionDisplayNameEdit = nullptr;
  forms::TEdit* m_removeOldVersionGuidEdit = nullptr;
  forms::TEdit* removeOldDrvStoreInfEdit = nullptr;
  forms::TEdit* removeOldDrvStoreVidPidEdit = nullptr;

  // Step settings: the pages of optionPageControl.
  forms::TPageControl* optionPageControl = nullptr;
  forms::TTabSheet* installInfoTabSheet = nullptr;
  forms::TRadioButton* autoDPInstAlwaysOverwriteRadioButton = nullptr;
  forms::TRadioButton* autoDPInstMustNewerVerRadioButton = nullptr;
  forms::TEdit* installDisplayNameEdit = nullptr;
  forms::TEdit* installVersionEdit = nullptr;
  forms::TEdit* installGuidEdit = nullptr;
  forms::TCheckBox* showUpGradMsgCheckBox = nullptr;
  forms::TTabSheet* nextStepTabSheet = nullptr;
  forms::TComboBox* upgradeTrueNextStepComboBox = nullptr;
  forms::TComboBox* upgradeFalseNextStepComboBox = nullptr;
  forms::TComboBox* nextSetupItemComboBox = nullptr;
  forms::TCheckBox* stopAllSetupAfterThisItemCheckBox = nullptr;

  // Frame handlers.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void osTabControlChange(TObject* Sender);
  void itemListBoxClick(TObject* Sender);
  void installUninstallItemsRadioButtonClick(TObject* Sender);
  void ChangeSetupCaptionMenuClick(TObject* Sender);
  void moveUpMenuClick(TObject* Sender);
  void moveDownMenuClick(TObject* Sender);
  void copyItemMenuClick(TObject* Sender);
  void pastItemMenuClick(TObject* Sender);
  void copyOsMemuClick(TObject* Sender);
  void pasteOsMenuClick(TObject* Sender);
  void okButtonClick(TObject* Sender);
  void exitButtonClick(TObject* Sender);
  void uninstallSettingButtonClick(TObject* Sender);
  void viewProcessButtonClick(TObject* Sender);
  void viewInfFileButtonClick(TObject* Sender);

  // Step settings handlers: each writes its control back into the current step.
  void setupTypeRadioButtonClick(TObject* Sender);
  void silentTypeRadioButtonClick(TObject* Sender);
  void apTypeRadioButtonClick(TObject* Sender);
  void InstOptionRadioButtonClick(TObject* Sender);
  void stepEditChange(TObject* Sender);
  void stepCheckBoxClick(TObject* Sender);
  void stepMemoChange(TObject* Sender);
  void nextStepComboBoxChange(TObject* Sender);
  void exePathTypeComboBoxChange(TObject* Sender);
  void _browserButtonClick(TObject* Sender);
  void msiInstBrowserButtonClick(TObject* Sender);
  void DPInstBrowserButtonClick(TObject* Sender);
  void hotFixBrowserButtonClick(TObject* Sender);

  // Rebuilds the step list of the shown entry and shows its current step.
  void refreshItemList();
  // Fills the step pages from the step (nothing for null); the step is not changed by it.
  void loadItemToForm(OneSetupParam* item);

 private:
  // The list that the run mode of the shown entry selects.
  std::vector<OneSetupParam>* shownList();
  int shownIndex() const;
  void setShownIndex(int index);
  // The current step when a control's change is to be written into it: null while a step is
  // being shown, and when there is none.
  OneSetupParam* editedStep() const;
  // Checks the run-mode radio button of the shown entry and shows its list.
  void showOsEntry();
  void showKindPages(int kind);
  void moveItem(int delta);
  // Whether a step of the shown list other than the current one is named so; when one is, says so
  // with what happens instead (the steps' links name steps, so no two of a list share a name).
  bool refuseNameOfAnotherStep(const String& name, const String& instead);
  // Shows the file-open dialog from `initialFile`; on a choice inside `folder`, puts the rest of
  // its path into `edit` (whose change handler stores it), else tells why nothing changed.
  void browseInto(forms::TEdit* edit, const String& initialFile, const String& folder, const String& filter);
  // Moves a radio button group's check to the button whose Tag is the value (none: unchanged).
  static void checkByTag(const std::vector<forms::TRadioButton*>& group, int value);

  OneSetupParam* m_curSetupParam = nullptr;
  std::unique_ptr<OneSetupParam> m_clipboardSetupParam;
  OsSetupParam* m_curOsSetupParam = nullptr;
  std::unique_ptr<OsSetupParam> m_clipboardOsSetupParam;
  InstallRegData* m_installRegData;
  std::vector<TabIndexData> m_tabIndexData;
  PresentDeviceManager* m_presentDeviceManager;
  bool m_loadingItem = false;
  std::vector<forms::TRadioButton*> m_kindRadioButtons;
  std::vector<forms::TRadioButton*> m_silentRadioButtons;
  std::vector<forms::TRadioButton*> m_apTypeRadioButtons;
  std::vector<forms::TRadioButton*> m_installOptionRadioButtons;
};

// The editor while it is open.
extern TsetupOption_Form* setupOption_Form;

// Opens the editor modally on a copy of `live`, with `owner` as its owner; returns the edited
// copy when OK closed it, nothing when it was left otherwise. `live` itself is not changed.
std::optional<SetupIniData> editSetupOptions(forms::TComponent* owner, const SetupIniData& live,
                                             InstallRegData* installRegData,
                                             PresentDeviceManager* presentDeviceManager);
