// The storage's encryptor hook: a component that a storage calls after each load (to decrypt)
// and before each save (to encrypt), each time told which storage it serves. The encryptor this
// program carries has no key and no keys to encrypt, so both passes leave every value unchanged.
#pragma once

#include "platform/rtl/Classes.h"

class TrsStorage;

class TrsEncryptor : public TComponent {
  RTL_PUBLISHED
 public:
  explicit TrsEncryptor(TComponent* owner = nullptr) : TComponent(owner) {}

  // Makes storage the one the passes work on (null: none). The storage that refers to the
  // encryptor detaches it when either of them goes.
  void AttachStorage(TrsStorage* storage) { FStorage = storage; }
  TrsStorage* Storage() const { return FStorage; }
  // The passes run only while the encryptor is active.
  bool Active = true;

  // Turns the stored values back into what the program reads / into what the file keeps.
  void LoadPass();
  void SavePass();

 protected:
  virtual void DoLoadPass(TrsStorage& storage) {}
  virtual void DoSavePass(TrsStorage& storage) {}

 private:
  TrsStorage* FStorage = nullptr;
};

// The encryptor of the main window. No key is set in this system, and without a key it changes
// nothing; encrypting with a key is not built.
class TrsAesEncryptor : public TrsEncryptor {
  RTL_PUBLISHED
 public:
  using TrsEncryptor::TrsEncryptor;
};

// Makes the storage's component classes known to the component streaming by name (once). The
// classes are registered when the storage library is linked; calling it is never wrong.
void RegisterStorageClasses();
