/*
 * Gives the fuzz targets a failure that prints and aborts, one simulated machine per process, and
 * an escaping of raw bytes for messages.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void Fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "fuzz property broken: %.*s\n%.*s\n", static_cast<int>(property.size()), property.data(),
               static_cast<int>(detail.size()), detail.data());
  // The flush puts the message out before abort ends the process.
  std::fflush(stderr);
  std::abort();
}

sim::TempMachine& Machine() {
  static const std::unique_ptr<sim::TempMachine> machine = std::make_unique<sim::TempMachine>();
  return *machine;
}

std::string Printable(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // A backslash is escaped too, so a literal "\x41" in the input cannot pass for an escape; a
    // newline byte prints as "\x0A".
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace fuzz
