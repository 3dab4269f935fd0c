// winsim init, show and debug.
#include <iostream>

#include "platform/win/Machine.h"
#include "sim/winsim/Commands.h"

namespace winsim {

int CmdInit(const Args& args) {
  std::cerr << "winsim init: not built yet\n";
  return 1;
}

int CmdShow(const Args& args) {
  std::cerr << "winsim show: not built yet\n";
  return 1;
}

int CmdDebug(const Args& args) {
  std::cerr << "winsim debug: not built yet\n";
  return 1;
}

}  // namespace winsim
