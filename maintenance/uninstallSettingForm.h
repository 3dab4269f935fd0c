// The installed-programs picker: chooses, among the programs that Windows lists as installed,
// the product's own Uninstall entry for the editor's working copy, beside the hardware ids of
// the devices present now.
#pragma once

#include "maintenance/DeviceTrackerLink.h"
#include "platform/forms/StdCtrls.h"

class SetupIniData;
class InstallRegData;

class TuninstallSetting_Form : public forms::TForm {
 public:
  // None of the three is owned: the editor's working copy, the installed-programs snapshot and
  // the device tracker.
  TuninstallSetting_Form(forms::TComponent* Owner, SetupIniData* setupIniData, InstallRegData* installRegData,
                         PresentDeviceManager* presentDeviceManager);
  ~TuninstallSetting_Form() override;

  forms::TLabel* displayNameFilterLabel = nullptr;
  forms::TEdit* displayNameFilterEdit = nullptr;
  forms::TCheckListBox* uninstallItemCheckListBox = nullptr;
  forms::TLabel* Label1 = nullptr;
  forms::TLabel* displayNameLabel = nullptr;
  forms::TLabel* Label3 = nullptr;
  forms::TLabel* displayVersionLabel = nullptr;
  forms::TMemo* Memo1 = nullptr;
  forms::TLabel* Label2 = nullptr;
  forms::TMemo* deviceMemo = nullptr;
  forms::TButton* closeButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void displayNameFilterEditChange(TObject* Sender);
  void uninstallItemCheckListBoxClick(TObject* Sender);
  void closeButtonClick(TObject* Sender);

  void refreshUninstallItemList();
  // The window's listener on the device tracker.
  void onDeviceChanged();

 private:
  SetupIniData* m_setupIniData;
  InstallRegData* m_installRegData;
  DeviceTrackerLink m_presentDeviceManager;
};

// The one picker, owned by the configuration editor; null while there is none.
extern TuninstallSetting_Form* uninstallSetting_Form;

// Shows the picker, creating it with the owner (the editor) and the three pointers when there is none.
TuninstallSetting_Form* showUninstallSettingForm(forms::TComponent* owner, SetupIniData* setupIniData,
                                                 InstallRegData* installRegData,
                                                 PresentDeviceManager* presentDeviceManager);
