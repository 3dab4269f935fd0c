/*
 * Lets the user choose, from the installed-programs list filtered by display name, the entry whose
 * display name is stored in the SetupIniData given at creation, beside the device ids the tracker
 * reports. Creation fills the list, reselects the stored name and starts listening for device
 * changes; destruction stops listening. Each click on a row writes that row's name back at once,
 * so there is no separate commit step.
 */
#include "maintenance/uninstallSettingForm.h"

#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/forms/FormResource.h"

// Cleared by the destructor, so the next showUninstallSettingForm call builds a fresh picker.
TuninstallSetting_Form* uninstallSetting_Form = nullptr;

TuninstallSetting_Form::TuninstallSetting_Form(forms::TComponent* Owner, SetupIniData* setupIniData,
                                               InstallRegData* installRegData,
                                               PresentDeviceManager* presentDeviceManager)
    : forms::TForm(Owner),
      m_setupIniData(setupIniData),
      m_installRegData(installRegData),
      m_presentDeviceManager(presentDeviceManager) {
  forms::TFormBinder(*this)
      .Field("displayNameFilterLabel", displayNameFilterLabel)
      .Field("displayNameFilterEdit", displayNameFilterEdit)
      .Field("uninstallItemCheckListBox", uninstallItemCheckListBox)
      .Field("Label1", Label1)
      .Field("displayNameLabel", displayNameLabel)
      .Field("Label3", Label3)
      .Field("displayVersionLabel", displayVersionLabel)
      .Field("Memo1", Memo1)
      .Field("Label2", Label2)
      .Field("deviceMemo", deviceMemo)
      .Field("closeButton", closeButton)
      .Method("FormCreate", &TuninstallSetting_Form::FormCreate)
      .Method("FormDestroy", &TuninstallSetting_Form::FormDestroy)
      .Method("displayNameFilterEditChange", &TuninstallSetting_Form::displayNameFilterEditChange)
      .Method("uninstallItemCheckListBoxClick", &TuninstallSetting_Form::uninstallItemCheckListBoxClick)
      .Method("closeButtonClick", &TuninstallSetting_Form::closeButtonClick)
      .Load("TuninstallSetting_Form");
}

TuninstallSetting_Form::~TuninstallSetting_Form() {
  BeforeDestruction();  // the destroy handler runs while the form is whole, however it is freed
  // Checked against this, so freeing some other instance leaves the tracked picker's pointer in
  // place.
  if (uninstallSetting_Form == this) uninstallSetting_Form = nullptr;
}

void TuninstallSetting_Form::FormCreate(TObject* Sender) {
  refreshUninstallItemList();
  if (PresentDeviceManager* tracker = m_presentDeviceManager.get()) tracker->getPresentDeviceIds(deviceMemo->Lines);
  // After this, every device change refills deviceMemo through onDeviceChanged.
  m_presentDeviceManager.listen(deviceChangeEventCallback(this, &TuninstallSetting_Form::onDeviceChanged));
}

void TuninstallSetting_Form::FormDestroy(TObject* Sender) {
  // Stops the callback before the memo it writes to is destroyed.
  m_presentDeviceManager.stopListening();
}

void TuninstallSetting_Form::refreshUninstallItemList() {
  // Items is read before Clear, and listByDisplayName refills that same list.
  TStringList* items = uninstallItemCheckListBox->Items;
  uninstallItemCheckListBox->Clear();
  // Reset first, so when no row matches the stored name, nothing stays selected from before.
  uninstallItemCheckListBox->SetItemIndex(-1);
  if (m_installRegData) m_installRegData->listByDisplayName(items, displayNameFilterEdit->Text());
  for (int i = 0; i < items->Count(); ++i) {
    const auto* record = static_cast<const OsUninstallData*>(items->Objects(i));
    // Only the first row whose name matches is selected. Its click handler then writes the same
    // name back and fills the detail labels.
    if (record && record->displayName == m_setupIniData->MyOsUninstallItemString) {
      uninstallItemCheckListBox->SetItemIndex(i);
      uninstallItemCheckListBoxClick(uninstallItemCheckListBox);
      return;
    }
  }
}

void TuninstallSetting_Form::displayNameFilterEditChange(TObject* Sender) {
  refreshUninstallItemList();
}

void TuninstallSetting_Form::uninstallItemCheckListBoxClick(TObject* Sender) {
  const int index = uninstallItemCheckListBox->ItemIndex();
  // Returns without touching the labels or the stored name when nothing is selected or the row has
  // no record.
  if (index < 0) return;
  const auto* record = static_cast<const OsUninstallData*>(uninstallItemCheckListBox->Items->Objects(index));
  if (!record) return;
  displayNameLabel->Caption = record->displayName;
  displayVersionLabel->Caption = record->displayVersion;
  Memo1->Lines->Clear();
  Memo1->Lines->Add(record->displayName);
  Memo1->Lines->Add(record->displayVersion);
  Memo1->Lines->Add(record->uninstallString);
  // Saves the chosen name straight into the shared SetupIniData.
  m_setupIniData->setMyOsUninstallItemString(displayNameLabel->Caption);
}

void TuninstallSetting_Form::closeButtonClick(TObject* Sender) {
  Close();
}

void TuninstallSetting_Form::onDeviceChanged() {
  if (PresentDeviceManager* tracker = m_presentDeviceManager.get()) tracker->getPresentDeviceIds(deviceMemo->Lines);
}

TuninstallSetting_Form* showUninstallSettingForm(forms::TComponent* owner, SetupIniData* setupIniData,
                                                 InstallRegData* installRegData,
                                                 PresentDeviceManager* presentDeviceManager) {
  // When a picker already exists, it is shown again as it is, and the arguments of this call are
  // ignored.
  if (!uninstallSetting_Form) {
    uninstallSetting_Form = rtl::New<TuninstallSetting_Form>(owner, setupIniData, installRegData, presentDeviceManager);
  }
  uninstallSetting_Form->Show();
  return uninstallSetting_Form;
}
