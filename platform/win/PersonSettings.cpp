/*
 * Reads [Person] keys from the current machine's settings snapshot, trimmed of surrounding blanks,
 * and hands complaints about their values to SayMachineSetting under the "Person" section.
 */
#include "platform/win/PersonSettings.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/Machine.h"
#include "platform/win/Notices.h"

namespace win {

std::optional<std::string> PersonSetting(const std::string& key) {
  std::optional<std::string> value = Machine::Current()->SettingsSnapshot()->Get("Person", key);
  if (value) *value = rtl::Trim(std::string_view(*value));
  return value;
}

void SayPersonSetting(const std::string& key, const std::string& value, const std::string& complaint) {
  SayMachineSetting("Person", key, value, complaint);
}

bool PersonSwitch(const std::string& key) {
  const std::optional<std::string> value = PersonSetting(key);
  if (!value || *value == "0") return false;
  if (*value == "1") return true;
  // Any other value, such as "yes", "2" or an empty value, is reported and read as 0.
  SayPersonSetting(key, *value, "is neither 0 nor 1; 0 is taken");
  return false;
}

}  // namespace win
