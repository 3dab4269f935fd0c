// What a program says to the person who started it, beside its debug output: one line on stderr
// after the program's name. machine.ini values that a program cannot use are said so once per
// process, on stderr and in the debug output, naming the section, the key and the value, what is
// wrong with it and what is taken in its place; the readers of the settings decide what a value
// may be.
#pragma once

#include <string>

namespace win {

// Writes "PROGRAM: text" and a line end to stderr in one write.
void SayOnStderr(const std::string& text);

// Says "machine.ini [section] key=value " and `complaint` on stderr and in the debug output; once
// per process for each section, key and value.
void SayMachineSetting(const std::string& section, const std::string& key, const std::string& value,
                       const std::string& complaint);

}  // namespace win
