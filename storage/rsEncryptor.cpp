/*
 * Each pass reaches its overridable hook only while the encryptor is active and has a storage
 * attached.
 */
#include "storage/rsEncryptor.h"

#include "storage/rsStorage.h"

void TrsEncryptor::LoadPass() {
  if (Active && FStorage) DoLoadPass(*FStorage);
}

void TrsEncryptor::SavePass() {
  if (Active && FStorage) DoSavePass(*FStorage);
}
