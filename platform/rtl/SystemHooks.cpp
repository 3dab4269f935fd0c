/*
 * Keeps the single hook table in a function-local static that SetSystemHooks overwrites whole.
 */
#include "platform/rtl/SystemHooks.h"

namespace rtl {
namespace {

SystemHooks& Table() {
  static SystemHooks hooks;
  return hooks;
}

}  // namespace

const SystemHooks& GetSystemHooks() {
  return Table();
}

void SetSystemHooks(const SystemHooks& hooks) {
  Table() = hooks;
}

}  // namespace rtl
