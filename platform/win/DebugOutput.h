// Debugger output: each OutputDebugString call becomes one whole line of the machine's
// journal/debug.log, "[pid:tid] text", written in one piece so that lines of several threads
// and processes never mix (`winsim debug` shows them). Tests can watch the lines in-process.
#pragma once

#include <functional>

#include "platform/rtl/Strings.h"

namespace win {

// The text in the ANSI code page / in UTF-16, shown exactly as given. A text with line ends
// inside gives one journal line per piece, written together.
void OutputDebugStringA(const char* text);
void OutputDebugStringW(const char16_t* text);

// Called with the text of every debug line of this process, from the thread that wrote it.
using DebugOutputHook = std::function<void(const String& text)>;
// Sets the hook (an empty one removes it); returns the previous one.
DebugOutputHook SetDebugOutputHook(DebugOutputHook hook);

}  // namespace win
