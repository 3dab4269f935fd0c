/*
 * Keeps one process-wide table from HANDLE values to kernel objects, guarded by one mutex.
 * NewHandle enters an object at the next value, HandleObject returns a shared reference to it, and
 * CloseHandle removes the entry.
 */
#include "platform/win/Handles.h"

#include <mutex>
#include <unordered_map>

namespace win {
namespace {

std::mutex g_lock;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> g_table;
uintptr_t g_next = 0x100;

}  // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(g_lock);
  uintptr_t value = g_next;
  // The values go 0x100, 0x104, 0x108, and so on.
  g_next += 4;  // multiples of four, like Windows; never reused
  g_table.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleObject(HANDLE handle) {
  std::lock_guard lock(g_lock);
  auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
  if (it == g_table.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;  // released outside the lock: its destructor may take time
  {
    std::lock_guard lock(g_lock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_table.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moved out so that, if this was the last reference, the object is destroyed only after the
    // lock is released.
    object = std::move(it->second);
    g_table.erase(it);
  }
  return TRUE;
}

}  // namespace win
