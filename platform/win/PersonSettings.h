// machine.ini's [Person]: how the machine's person answers what a program asks when no screen is
// there (platform/forms/Person.h answers the questions; a program reads its own keys). A value
// that is none of those its key takes is not guessed at: the key's default is taken, and the
// person says so once per process, key and value, in one line on stderr and the same line in the
// debug output, naming the key, its value and what it may be.
#pragma once

#include <optional>
#include <string>

namespace win {

// The value of [Person] `key` without the blanks around it; none when the key is not there.
std::optional<std::string> PersonSetting(const std::string& key);

// Says "machine.ini [Person] key=value " and `complaint` (what is wrong with the value, what it
// may be and what is taken in its place); once per process, key and value.
void SayPersonSetting(const std::string& key, const std::string& value, const std::string& complaint);

// A [Person] key that is 0 or 1: true for 1; false for 0 and without the key; any other value is
// said and taken as 0.
bool PersonSwitch(const std::string& key);

}  // namespace win
