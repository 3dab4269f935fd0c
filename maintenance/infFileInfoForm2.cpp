/*
 * Lists the INF files found under the setup executable's folder and those in the driver store side
 * by side, and shows the selected INF's hardware ids, 32- and 64-bit support, date and version.
 * Both lists can be filtered to INFs with a present device and by a VID/PID substring. The popup
 * menus run a kept DPInst copy to install a package or remove a store entry, then relist the
 * store. The form owns the PerInfFile objects of both lists, while the list boxes hold only raw
 * pointers to them, so every path that frees the objects empties the boxes first.
 */
#include "maintenance/infFileInfoForm2.h"

#include <algorithm>

#include "engine/steps/keptDPInstCopy.h"
#include "model/Setupinidata.h"
#include "platform/forms/FormResource.h"
#include "platform/rtl/SysUtils.h"
#include "tools/Execute_2.h"

// The single instance: showInfFileInfoForm creates it only while this is null, and the destructor
// sets it back to null.
TinfFileInfo_Form* infFileInfo_Form = nullptr;

namespace {

// An entry's text: the INF's path from the character at `cut` on.
String entryText(const PerInfFile* inf, size_t cut) {
  // The cut is clamped so that a cut past the path's end gives an empty text. For example, with a
  // cut of 8, "C:\Setup\drv\a.inf" gives "\drv\a.inf".
  return inf->m_infFilePath.substr(std::min(cut, inf->m_infFilePath.size()));
}

// The list boxes carry each entry's INF as the entry's object.
TObject* asObject(PerInfFile* inf) {
  // entryInf casts the pointer back; it is valid only while the owning list still holds the
  // object.
  return reinterpret_cast<TObject*>(inf);
}
PerInfFile* entryInf(const forms::TListBox* list, int index) {
  return reinterpret_cast<PerInfFile*>(list->Items->Objects(index));
}

// The list is emptied as well as freed, so a second call, such as the destructor's after
// FormDestroy, deletes nothing twice.
void deleteAll(PerInfFileList& infs) {
  for (PerInfFile* inf : infs) delete inf;
  infs.clear();
}

}  // namespace

TinfFileInfo_Form::TinfFileInfo_Form(forms::TComponent* Owner, PresentDeviceManager* presentDeviceManager)
    : forms::TForm(Owner), m_presentDeviceManager(presentDeviceManager) {
  forms::TFormBinder(*this)
      .Field("infFilesLabel", infFilesLabel)
      .Field("infFilesListBox", infFilesListBox)
      .Field("infVidPidMemo", infVidPidMemo)
      .Field("os32SupportLabel", os32SupportLabel)
      .Field("os64SupportLabel", os64SupportLabel)
      .Field("drvDateLabel", drvDateLabel)
      .Field("drvVersionLabel", drvVersionLabel)
      .Field("Label1", Label1)
      .Field("driverStoreListBox", driverStoreListBox)
      .Field("driverStoreInfMemo", driverStoreInfMemo)
      .Field("drvStoreOs32SupportLabel", drvStoreOs32SupportLabel)
      .Field("drvStoreOs64SupportLabel", drvStoreOs64SupportLabel)
      .Field("drvStoreDrvDateLabel", drvStoreDrvDateLabel)
      .Field("drvStoreDrvVersionLabel", drvStoreDrvVersionLabel)
      .Field("packageFilterGroupBox", packageFilterGroupBox)
      .Field("packageDeviceExistCheckBox", packageDeviceExistCheckBox)
      .Field("packageSearchVidPidEdit", packageSearchVidPidEdit)
      .Field("GroupBox1", GroupBox1)
      .Field("drvStoreDeviceExistCheckBox", drvStoreDeviceExistCheckBox)
      .Field("drvStoreSearchVidPidEdit", drvStoreSearchVidPidEdit)
      .Field("packagePopupMenu", packagePopupMenu)
      .Field("installDriverMenu", installDriverMenu)
      .Field("drvStorePopupMenu", drvStorePopupMenu)
      .Field("removeFromDriveStoreMenu", removeFromDriveStoreMenu)
      .Field("okButton", okButton)
      .Method("FormCreate", &TinfFileInfo_Form::FormCreate)
      .Method("FormDestroy", &TinfFileInfo_Form::FormDestroy)
      .Method("okButtonClick", &TinfFileInfo_Form::okButtonClick)
      .Method("infFilesListBoxClick", &TinfFileInfo_Form::infFilesListBoxClick)
      .Method("driverStoreListBoxClick", &TinfFileInfo_Form::driverStoreListBoxClick)
      .Method("packagePopupMenuPopup", &TinfFileInfo_Form::packagePopupMenuPopup)
      .Method("drvStorePopupMenuPopup", &TinfFileInfo_Form::drvStorePopupMenuPopup)
      .Method("installDriverMenuClick", &TinfFileInfo_Form::installDriverMenuClick)
      .Method("removeFromDriveStoreMenuClick", &TinfFileInfo_Form::removeFromDriveStoreMenuClick)
      .Method("packageSearchVidPidEditChange", &TinfFileInfo_Form::packageSearchVidPidEditChange)
      .Method("packageDeviceExistCheckBoxClick", &TinfFileInfo_Form::packageDeviceExistCheckBoxClick)
      .Method("drvStoreSearchVidPidEditChange", &TinfFileInfo_Form::drvStoreSearchVidPidEditChange)
      .Method("drvStoreDeviceExistCheckBoxClick", &TinfFileInfo_Form::drvStoreDeviceExistCheckBoxClick)
      .Load("TinfFileInfo_Form");
}

// If FormDestroy has already freed the objects, these calls find empty lists. The global is
// cleared only if it points at this form.
TinfFileInfo_Form::~TinfFileInfo_Form() {
  BeforeDestruction();  // the destroy handler runs while the form is whole, however it is freed
  deleteAll(m_driverStoreInfs);
  deleteAll(m_packageInfs);
  if (infFileInfo_Form == this) infFileInfo_Form = nullptr;
}

// Bundles one side's six controls so that showInfDetails and filterList serve both lists with one
// code path.
TinfFileInfo_Form::InfSide TinfFileInfo_Form::packageSide() const {
  return {infFilesListBox, infVidPidMemo, os32SupportLabel, os64SupportLabel, drvDateLabel, drvVersionLabel};
}

TinfFileInfo_Form::InfSide TinfFileInfo_Form::driverStoreSide() const {
  return {driverStoreListBox,       driverStoreInfMemo,   drvStoreOs32SupportLabel,
          drvStoreOs64SupportLabel, drvStoreDrvDateLabel, drvStoreDrvVersionLabel};
}

// The executable's folder is cut off but its closing backslash kept: "\drv\a.inf".
size_t TinfFileInfo_Form::packageCut() const {
  // With no executable folder the cut is 0 and the whole path is shown; "C:\Setup\" (9 characters)
  // gives a cut of 8.
  return m_exeFolder.empty() ? 0 : m_exeFolder.size() - 1;
}

// The driver-store folder is cut off: "\a.inf_amd64_0123\a.inf".
size_t TinfFileInfo_Form::driverStoreCut() const {
  return getDriverStoreDir().size();
}

// The package list is filled before the store list because refreshDriverStoreList hands the
// package entries to loadDriverStoreInfs.
void TinfFileInfo_Form::FormCreate(TObject* Sender) {
  m_exeFolder = getSetupExeFolder();
  findInfFiles(m_exeFolder, m_packageInfs);
  const size_t cut = packageCut();
  for (PerInfFile* inf : m_packageInfs) infFilesListBox->Items->AddObject(entryText(inf, cut), asObject(inf));
  refreshDriverStoreList();
  // Listening starts only after both lists are filled, so onDeviceChanged always refilters lists
  // that exist.
  m_presentDeviceManager.listen(deviceChangeEventCallback(this, &TinfFileInfo_Form::onDeviceChanged));
}

void TinfFileInfo_Form::FormDestroy(TObject* Sender) {
  // Listening stops first so that no device change refilters lists whose objects are being freed.
  m_presentDeviceManager.stopListening();
  // The list boxes refer to the objects; they are emptied first so that nothing refers to a freed one.
  driverStoreListBox->Clear();
  infFilesListBox->Clear();
  deleteAll(m_driverStoreInfs);
  deleteAll(m_packageInfs);
}

void TinfFileInfo_Form::refreshDriverStoreList() {
  // The entries go before the objects they refer to are freed by the new listing.
  driverStoreListBox->Clear();
  loadDriverStoreInfs(m_driverStoreInfs, infFilesListBox->Items);
  const size_t cut = driverStoreCut();
  // The batch of entries is added between BeginUpdate and EndUpdate so the box is redrawn once.
  driverStoreListBox->BeginUpdate();
  for (PerInfFile* inf : m_driverStoreInfs) driverStoreListBox->Items->AddObject(entryText(inf, cut), asObject(inf));
  driverStoreListBox->EndUpdate();
  // With no store entries nothing can be selected, so the memo would otherwise keep the last INF's
  // ids.
  if (m_driverStoreInfs.empty()) driverStoreInfMemo->Lines->Clear();
}

void TinfFileInfo_Form::showInfDetails(const InfSide& side) {
  // Every caption is reset before the lookup, so when no entry is selected the side shows nothing
  // from an earlier selection.
  side.memo->Lines->Clear();
  side.os32->Caption = u"Os 32 Not Supported";
  side.os64->Caption = u"Os 64 Not Supported";
  side.date->Caption = u"Driver Date : ";
  side.version->Caption = u"Driver Ver  : ";
  const PerInfFile* inf = selectedInf(side.list);
  if (!inf) return;
  for (const HARDWARE_ID& id : inf->m_hardwareIds) side.memo->Lines->Add(id.id);
  // Only the exact value 1 counts as supported; any other value leaves "Not Supported".
  if (inf->m_bX86Models == 1) side.os32->Caption = u"Os 32 Supported";
  if (inf->m_bAmd64Models == 1) side.os64->Caption = u"Os 64 Supported";
  side.date->Caption = u"Driver Date : " + inf->m_driverDate;
  side.version->Caption = u"Driver Ver  : " + inf->m_driverVersion;
}

PerInfFile* TinfFileInfo_Form::selectedInf(forms::TListBox* list) const {
  const int index = list->ItemIndex();
  // An ItemIndex of -1 (no selection) or one at or past the count gives null.
  if (index < 0 || index >= list->Count()) return nullptr;
  return entryInf(list, index);
}

void TinfFileInfo_Form::infFilesListBoxClick(TObject* Sender) {
  showInfDetails(packageSide());
}

void TinfFileInfo_Form::driverStoreListBoxClick(TObject* Sender) {
  showInfDetails(driverStoreSide());
}

void TinfFileInfo_Form::packagePopupMenuPopup(TObject* Sender) {
  // The item is enabled only while an entry is selected, which installDriverMenuClick checks
  // again.
  installDriverMenu->Enabled = infFilesListBox->ItemIndex() >= 0;
}

void TinfFileInfo_Form::drvStorePopupMenuPopup(TObject* Sender) {
  removeFromDriveStoreMenu->Enabled = driverStoreListBox->ItemIndex() >= 0;
}

void TinfFileInfo_Form::runKeptDPInst(const String& arguments) {
  const String dpinst = findKeptDPInstCopy();
  // Nothing runs, and the store is not relisted, when no kept DPInst copy is found.
  if (dpinst.empty()) return;
  // The program path is quoted, and the arguments carry their own leading space.
  const String commandLine = u"\"" + dpinst + u"\"" + arguments;
  executeAndWait(commandLine.c_str());  // its exit code is not used: the store listing shows what happened
  // The store is relisted after every run, since an install or removal changes what it holds.
  refreshDriverStoreList();
}

void TinfFileInfo_Form::installDriverMenuClick(TObject* Sender) {
  const PerInfFile* inf = selectedInf(infFilesListBox);
  if (!inf || !passableToDPInst(inf->m_infFilePath)) return;
  // The folder keeps its closing backslash and gets another, so that the backslash before the
  // closing quote does not escape it.
  runKeptDPInst(u" /P /PATH \"" + rtl::ExtractFilePath(inf->m_infFilePath) + u"\\\"");
}

void TinfFileInfo_Form::removeFromDriveStoreMenuClick(TObject* Sender) {
  const PerInfFile* inf = selectedInf(driverStoreListBox);
  if (!inf) return;
  const String arguments = storeRemovalArguments(inf->m_infFilePath);
  // An empty argument text means no removal command could be built, so DPInst is not run.
  if (!arguments.empty()) runKeptDPInst(arguments);
}

void TinfFileInfo_Form::filterList(const InfSide& side, const PerInfFileList& infs, size_t cut, bool onlyPresent,
                                   String vidPid) {
  // The selection is remembered by path before Clear drops it, so the same INF can be selected
  // again in the refilled list.
  const PerInfFile* selected = selectedInf(side.list);
  const String selectedPath = selected ? selected->m_infFilePath : String();
  side.list->Clear();
  // Both the filter and each id are upper-cased, so the match ignores case: "vid_0483" matches
  // "USB\VID_0483&PID_5740". An empty filter passes every INF.
  vidPid = rtl::UpperCase(vidPid);
  PresentDeviceManager* tracker = m_presentDeviceManager.get();
  for (PerInfFile* inf : infs) {
    // Without the tracker (it has gone) no device counts as present.
    if (onlyPresent && (!tracker || !inf->hasPresentDevice(tracker))) continue;
    const bool passes =
        vidPid.empty() || std::any_of(inf->m_hardwareIds.begin(), inf->m_hardwareIds.end(), [&](const HARDWARE_ID& id) {
          return rtl::UpperCase(id.id).find(vidPid) != String::npos;
        });
    if (passes) side.list->Items->AddObject(entryText(inf, cut), asObject(inf));
  }
  // If nothing was selected, or the selected INF no longer passes, no entry is selected, and
  // showInfDetails shows blank details.
  for (int i = 0; i < side.list->Count() && selected; ++i) {
    if (entryInf(side.list, i)->m_infFilePath == selectedPath) {
      side.list->SetItemIndex(i);
      break;
    }
  }
  showInfDetails(side);
}

void TinfFileInfo_Form::filterPackageList(bool onlyPresent, String vidPid) {
  filterList(packageSide(), m_packageInfs, packageCut(), onlyPresent, std::move(vidPid));
}

void TinfFileInfo_Form::filterDriverStoreList(bool onlyPresent, String vidPid) {
  filterList(driverStoreSide(), m_driverStoreInfs, driverStoreCut(), onlyPresent, std::move(vidPid));
}

void TinfFileInfo_Form::packageSearchVidPidEditChange(TObject* Sender) {
  filterPackageList(packageDeviceExistCheckBox->Checked(), packageSearchVidPidEdit->Text());
}

void TinfFileInfo_Form::packageDeviceExistCheckBoxClick(TObject* Sender) {
  filterPackageList(packageDeviceExistCheckBox->Checked(), packageSearchVidPidEdit->Text());
}

void TinfFileInfo_Form::drvStoreSearchVidPidEditChange(TObject* Sender) {
  filterDriverStoreList(drvStoreDeviceExistCheckBox->Checked(), drvStoreSearchVidPidEdit->Text());
}

void TinfFileInfo_Form::drvStoreDeviceExistCheckBoxClick(TObject* Sender) {
  filterDriverStoreList(drvStoreDeviceExistCheckBox->Checked(), drvStoreSearchVidPidEdit->Text());
}

void TinfFileInfo_Form::onDeviceChanged() {
  // A device change refilters both sides with their current settings, so the present-device filter
  // follows plugged and unplugged devices.
  filterPackageList(packageDeviceExistCheckBox->Checked(), packageSearchVidPidEdit->Text());
  filterDriverStoreList(drvStoreDeviceExistCheckBox->Checked(), drvStoreSearchVidPidEdit->Text());
}

void TinfFileInfo_Form::okButtonClick(TObject* Sender) {
  Close();
}

TinfFileInfo_Form* showInfFileInfoForm(forms::TComponent* owner, PresentDeviceManager* presentDeviceManager) {
  // When an instance already exists it is shown again, and the owner and tracker of later calls
  // are ignored.
  if (!infFileInfo_Form) infFileInfo_Form = rtl::New<TinfFileInfo_Form>(owner, presentDeviceManager);
  infFileInfo_Form->Show();
  return infFileInfo_Form;
}
