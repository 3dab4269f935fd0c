// The machine's table readers on any text, each with its round trip: machine.ini as a whole,
// a setting changed in its text, and every line as a devices.txt line and as a windows.txt line. What is read is
// written to a text that reads back to what is written again byte for byte.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/win/DeviceTable.h"
#include "platform/win/Machine.h"
#include "platform/win/TopWindows.h"

namespace {

void DeviceLine(const std::string& line) {
  win::DeviceRecord device;
  std::string error;
  if (!win::ParseDeviceLine(line, device, error)) return;
  const std::string written = win::FormatDeviceLine(device);
  win::DeviceRecord again;
  if (!win::ParseDeviceLine(written, again, error))
    fuzz::Fail("a written device line reads back", error + ": " + written);
  FUZZ_CHECK(win::FormatDeviceLine(again) == written, fuzz::Printable(line) + " -> " + fuzz::Printable(written));
}

void WindowLine(const std::string& line) {
  win::TopWindowRecord window;
  if (!win::ParseWindowLine(line, window)) return;
  const std::string written = win::FormatWindowLine(window);
  win::TopWindowRecord again;
  FUZZ_CHECK(win::ParseWindowLine(written, again), fuzz::Printable(written));
  FUZZ_CHECK(win::FormatWindowLine(again) == written, fuzz::Printable(line) + " -> " + fuzz::Printable(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string ini = win::MachineIni::Parse(input).Serialize();
  const std::string iniAgain = win::MachineIni::Parse(ini).Serialize();
  if (iniAgain != ini) {
    fuzz::Fail("machine.ini read back is written the same",
               "input: " + fuzz::Printable(input) + "\n--- written:\n" + ini + "--- rewritten:\n" + iniAgain);
  }

  // A setting set in the text is read back, and the other settings read as before.
  win::MachineIni changed = win::MachineIni::Parse(win::MachineIni::WithSetting(input, "Person", "Cancel", "1"));
  FUZZ_CHECK(changed.Get("Person", "Cancel", "") == "1", fuzz::Printable(input));
  changed.Set("Person", "Cancel", "1");
  win::MachineIni expected = win::MachineIni::Parse(input);
  expected.Set("Person", "Cancel", "1");
  FUZZ_CHECK(changed.Serialize() == expected.Serialize(), fuzz::Printable(input));

  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DeviceLine(line);
    WindowLine(line);
    start = end + 1;
  }
  return 0;
}
