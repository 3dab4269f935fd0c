// The registry hive reader on any text, and its round trip: a hive it reads is written to a text
// that reads back to the same hive and is written again byte for byte.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/win/RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const String rootName = u"HKEY_LOCAL_MACHINE";
  win::reg::Key root;
  std::string error;
  if (!win::reg::Parse(input, rootName, root, error)) {
    FUZZ_CHECK(!error.empty(), fuzz::Printable(input));
    FUZZ_CHECK(root.Subkeys().empty() && root.Values().empty(), fuzz::Printable(input));
    return 0;
  }
  const std::string written = win::reg::HiveFileText(root, rootName);
  win::reg::Key again;
  if (!win::reg::Parse(written, rootName, again, error)) {
    fuzz::Fail("a written hive reads back", error + "\ninput: " + fuzz::Printable(input));
  }
  const std::string rewritten = win::reg::HiveFileText(again, rootName);
  if (rewritten != written) {
    fuzz::Fail("the hive read back is written the same",
               "input: " + fuzz::Printable(input) + "\n--- written:\n" + written + "--- rewritten:\n" + rewritten);
  }
  return 0;
}
