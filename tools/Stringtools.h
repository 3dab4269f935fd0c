// Splitting a text at a one-character delimiter into a string list.
#pragma once

#include "platform/rtl/Classes.h"

// Clears the list, adds the trimmed parts between delimiters (empty runs give no entry, a run
// of blanks gives one empty entry) and returns the list's count.
int splitString(String text, TStringList* list, char delimiter);

// A string of the one given character.
String charToString(char c);
