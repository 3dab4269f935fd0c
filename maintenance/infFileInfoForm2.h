// The INF and driver-store browser: the driver packages under the program's folder beside the
// copies of them in the Windows driver store, with each INF's hardware ids, model bitness, date
// and version, filters by present device and VID/PID text, and installing a package into the
// store or removing a copy from it through DPInst's kept copy.
#pragma once

#include "maintenance/DeviceTrackerLink.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "tools/Inffiletools.h"

class TinfFileInfo_Form : public forms::TForm {
 public:
  // The tracker is not owned.
  TinfFileInfo_Form(forms::TComponent* Owner, PresentDeviceManager* presentDeviceManager);
  ~TinfFileInfo_Form() override;

  forms::TLabel* infFilesLabel = nullptr;
  forms::TListBox* infFilesListBox = nullptr;
  forms::TMemo* infVidPidMemo = nullptr;
  forms::TLabel* os32SupportLabel = nullptr;
  forms::TLabel* os64SupportLabel = nullptr;
  forms::TLabel* drvDateLabel = nullptr;
  forms::TLabel* drvVersionLabel = nullptr;
  forms::TLabel* Label1 = nullptr;
  forms::TListBox* driverStoreListBox = nullptr;
  forms::TMemo* driverStoreInfMemo = nullptr;
  forms::TLabel* drvStoreOs32SupportLabel = nullptr;
  forms::TLabel* drvStoreOs64SupportLabel = nullptr;
  forms::TLabel* drvStoreDrvDateLabel = nullptr;
  forms::TLabel* drvStoreDrvVersionLabel = nullptr;
  forms::TGroupBox* packageFilterGroupBox = nullptr;
  forms::TCheckBox* packageDeviceExistCheckBox = nullptr;
  forms::TEdit* packageSearchVidPidEdit = nullptr;
  forms::TGroupBox* GroupBox1 = nullptr;
  forms::TCheckBox* drvStoreDeviceExistCheckBox = nullptr;
  forms::TEdit* drvStoreSearchVidPidEdit = nullptr;
  forms::TPopupMenu* packagePopupMenu = nullptr;
  forms::TMenuItem* installDriverMenu = nullptr;
  forms::TPopupMenu* drvStorePopupMenu = nullptr;
  forms::TMenuItem* removeFromDriveStoreMenu = nullptr;
  forms::TButton* okButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void okButtonClick(TObject* Sender);
  void infFilesListBoxClick(TObject* Sender);
  void driverStoreListBoxClick(TObject* Sender);
  void packagePopupMenuPopup(TObject* Sender);
  void drvStorePopupMenuPopup(TObject* Sender);
  void installDriverMenuClick(TObject* Sender);
  void removeFromDriveStoreMenuClick(TObject* Sender);
  void packageSearchVidPidEditChange(TObject* Sender);
  void packageDeviceExistCheckBoxClick(TObject* Sender);
  void drvStoreSearchVidPidEditChange(TObject* Sender);
  void drvStoreDeviceExistCheckBoxClick(TObject* Sender);

  void refreshDriverStoreList();
  void filterPackageList(bool onlyPresent, String vidPid);
  void filterDriverStoreList(bool onlyPresent, String vidPid);
  // The window's listener on the device tracker.
  void onDeviceChanged();

 private:
  // One side of the window: its list box, the memo and four labels of the chosen INF's details.
  struct InfSide {
    forms::TListBox* list;
    forms::TMemo* memo;
    forms::TLabel* os32;
    forms::TLabel* os64;
    forms::TLabel* date;
    forms::TLabel* version;
  };
  InfSide packageSide() const;
  InfSide driverStoreSide() const;
  void showInfDetails(const InfSide& side);
  // Refills a side's list box with the INFs of the vector that pass the filter, each entry's text
  // the INF's path from `cut` on.
  void filterList(const InfSide& side, const PerInfFileList& infs, size_t cut, bool onlyPresent, String vidPid);
  PerInfFile* selectedInf(forms::TListBox* list) const;
  // Runs the kept DPInst copy with the arguments, then reads the driver store again; nothing
  // happens when there is no kept copy.
  void runKeptDPInst(const String& arguments);
  // Where the entries' texts begin in the INFs' paths.
  size_t packageCut() const;
  size_t driverStoreCut() const;

  PerInfFileList m_packageInfs;      // owned; read once at creation
  PerInfFileList m_driverStoreInfs;  // owned; refilled by refreshDriverStoreList
  String m_exeFolder;                // the executable's folder, with its closing backslash
  DeviceTrackerLink m_presentDeviceManager;
};

// The one browser, owned by the window that created it first; null while there is none.
extern TinfFileInfo_Form* infFileInfo_Form;

// Shows the browser, creating it with the owner (the main window or an editor) and the device
// tracker when there is none.
TinfFileInfo_Form* showInfFileInfoForm(forms::TComponent* owner, PresentDeviceManager* presentDeviceManager);
