// The storage's life cycle: activation, Load, Merge and Save through the data back-end, the
// states that mark them, and destruction.
#include "storage/rsEncryptor.h"
#include "storage/rsStorage.h"
#include "storage/rsStorageData.h"

namespace {

// Marks an operation in progress for a scope; the mark goes also when an error ends it.
class StateScope {
 public:
  StateScope(TrsStorageStates& states, TrsStorageState state, bool mark = true)
      : m_states(states), m_state(state), m_mark(mark) {
    if (m_mark) m_states.Include(m_state);
  }
  ~StateScope() {
    if (m_mark) m_states.Exclude(m_state);
  }
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

 private:
  TrsStorageStates& m_states;
  TrsStorageState m_state;
  bool m_mark;
};

}  // namespace

TrsStorage::~TrsStorage() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report it; a save that was wanted here has failed.
  }
  SetStorageData(nullptr);
  SetEncryptor(nullptr);
  // The records go with their lists, without key events: a handler may belong to an object
  // that is already gone.
}

void TrsStorage::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TrsStorage::Open() {
  if (FActive) return;
  FLazyActive = Loading();
  if (!FLazyActive) Load();
  FActive = true;
}

void TrsStorage::Loaded() {
  TComponent::Loaded();
  FLoading = false;
  if (FLazyActive) {
    FLazyActive = false;
    Load();
  }
}

void TrsStorage::Close() {
  if (!FActive) return;
  if (FOptions.Contains(TrsStorageOption::soSaveOnClose)) Save();
  FActive = false;
}

void TrsStorage::Load() {
  StateScope loading(FCurrentStates, TrsStorageState::ssLoading);
  ClearAll();
  Merge();
}

void TrsStorage::Merge() {
  StateScope merging(FCurrentStates, TrsStorageState::ssMerging, !FCurrentStates.Contains(TrsStorageState::ssLoading));
  if (FOnBeforeLoad) FOnBeforeLoad(this);
  if (FStorageData) {
    {
      const bool clientsActive = FClientList.Active();
      FClientList.SetActive(false);
      const String medium = FStorageData->MediumName();
      try {
        FStorageData->AttachStorage(this);
        FStorageData->DoLoad();
        EncryptorPass(&TrsEncryptor::LoadPass);
      } catch (...) {
        FClientList.SetActive(clientsActive);
        // The store holds part of the file now: it must not be saved over it.
        FFailedLoads.push_back({FStorageData, medium});
        throw;
      }
      FClientList.SetActive(clientsActive);
    }
    Notify(scnLoad, String());
  }
  if (FOnAfterLoad) FOnAfterLoad(this);
}

bool TrsStorage::LoadFailed() const {
  if (!FStorageData) return false;
  const String medium = FStorageData->MediumName();
  for (const FailedLoad& failed : FFailedLoads) {
    if (medium.empty() && failed.medium.empty() ? failed.data == FStorageData : rtl::SameText(failed.medium, medium))
      return true;
  }
  return false;
}

void TrsStorage::Save() {
  if (LoadFailed()) {
    const String medium = FStorageData->MediumName();
    throw TrsException(u"Storage library error: The configuration " +
                       (medium.empty() ? String() : u"file \"" + medium + u"\" ") +
                       u"is not saved, because loading it failed and only part of it was read.");
  }
  StateScope saving(FCurrentStates, TrsStorageState::ssSaving);
  if (FOnBeforeSave) FOnBeforeSave(this);
  if (FStorageData) {
    EncryptorPass(&TrsEncryptor::SavePass);
    FStorageData->AttachStorage(this);
    FStorageData->DoSave();
    EncryptorPass(&TrsEncryptor::LoadPass);
  }
  if (FOnAfterSave) FOnAfterSave(this);
}

void TrsStorage::EncryptorPass(void (TrsEncryptor::*pass)()) {
  if (!FEncryptor) return;
  FEncryptor->AttachStorage(this);
  (FEncryptor->*pass)();
}

void TrsStorage::SetEncryptor(TrsEncryptor* value) {
  if (value == FEncryptor) return;
  if (FEncryptor) {
    RemoveFreeNotification(FEncryptor);
    if (FEncryptor->Storage() == this) FEncryptor->AttachStorage(nullptr);
  }
  FEncryptor = value;
  if (FEncryptor) {
    FreeNotification(FEncryptor);
    FEncryptor->AttachStorage(this);
  }
}

void TrsStorage::StorageDataGoing() {
  if (!FActive || !FOptions.Contains(TrsStorageOption::soSaveOnClose)) return;
  try {
    Save();
  } catch (...) {
    // A back-end is freed from destructors, which cannot report it; the save that was wanted
    // here has failed, as one at the storage's own destruction would.
  }
  // When its owner frees it too (an owner frees the back-end first when it was made last), it
  // is closed now, as its own destruction would close it, so that it saves once. A storage that
  // stays stays active.
  const TComponent* owner = Owner();
  if ((ComponentState() & rtl::csDestroying) || (owner && (owner->ComponentState() & rtl::csDestroying)))
    FActive = false;
}

void TrsStorage::Notification(TComponent* component, rtl::TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == rtl::opRemove && component && component == FEncryptor) FEncryptor = nullptr;
}

void TrsStorage::SetStorageData(TrsStorageData* value) {
  if (value != FStorageData) {
    if (FStorageData) FStorageData->RemoveStorage(this);
    FStorageData = value;
  }
  if (FStorageData) FStorageData->AttachStorage(this);
}
