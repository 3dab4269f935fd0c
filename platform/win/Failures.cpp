/*
 * Decides from machine.ini [Failures] of the current machine whether a named call should fail,
 * either outright or for listed values.
 */
#include "platform/win/Failures.h"

#include <exception>

#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"

namespace win {
namespace {

std::string FailureSetting(const std::string& call) {
  // An exception while reading the setting counts as no failure asked for.
  try {
    return Machine::Current()->Setting("Failures", call, "");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool FailureInjected(const std::string& call) {
  std::string value = FailureSetting(call);
  return value == "1" || value == "yes" || value == "true";
}

bool FailureInjectedFor(const std::string& call, long long value) {
  std::string list = FailureSetting(call);
  size_t start = 0;
  // Items are trimmed, and empty or non-numeric ones are skipped: "12, x, 40," matches 40.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    String item = rtl::Trim(rtl::FromUtf8(list.substr(start, comma - start)));
    int64_t n = 0;
    if (!item.empty() && rtl::TryStrToInt64(item, n) && n == value) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace win
