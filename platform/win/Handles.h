// Kernel-object handles: one process-wide table from HANDLE values to the objects behind them
// (processes, threads, snapshots, …). A handle stays valid until CloseHandle; values are never
// reused, so a stale handle fails instead of reaching another object.
#pragma once

#include <memory>

#include "platform/win/Types.h"

namespace win {

// Base of every object a handle can name; the object lives while a handle or a user holds it.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Enters an object into the table and returns its new handle.
HANDLE NewHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, when it is of type T; null (last error ERROR_INVALID_HANDLE) otherwise.
std::shared_ptr<KernelObject> HandleObject(HANDLE handle);
template <class T>
std::shared_ptr<T> HandleObjectAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(HandleObject(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Removes a handle from the table; the object ends when nobody uses it any more.
BOOL CloseHandle(HANDLE handle);

}  // namespace win
