// The program's debug output: lines handed to an attached debugger while the process-wide
// switch is 1, and the scope tracer that marks where a traced call begins and ends.
#pragma once

#include <atomic>

#include "platform/rtl/Strings.h"

// The debug switch: 1 from the start of the process; output happens only while it is exactly 1.
// Read and written from several threads.
extern std::atomic<int> g_bOutputDebugString;

// Writes the text unchanged as one debugger line when the switch is 1.
void myDebugMsgA(const char* text);
void myDebugMsgW(const char16_t* text);

// Writes "Enter Functin = NAME, line = LINE, STEP" when made and "Leave Functin = NAME,
// line = LINE" when destroyed. STEP is the traced step's description (its getItemString),
// read once by the caller when the tracer is made.
class MyAutoFunctionMsg {
 public:
  MyAutoFunctionMsg(const char* functionName, int line, const String& stepText);
  ~MyAutoFunctionMsg();
  MyAutoFunctionMsg(const MyAutoFunctionMsg&) = delete;
  MyAutoFunctionMsg& operator=(const MyAutoFunctionMsg&) = delete;

 private:
  String m_functionName;
  String m_line;
};
