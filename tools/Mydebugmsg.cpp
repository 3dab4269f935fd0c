#include "tools/Mydebugmsg.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/DebugOutput.h"

std::atomic<int> g_bOutputDebugString{1};

void myDebugMsgA(const char* text) {
  if (g_bOutputDebugString.load() == 1) win::OutputDebugStringA(text);
}

void myDebugMsgW(const char16_t* text) {
  if (g_bOutputDebugString.load() == 1) win::OutputDebugStringW(text);
}

// Names and texts go in as arguments, never as the format, and the line is as long as it needs.
MyAutoFunctionMsg::MyAutoFunctionMsg(const char* functionName, int line, const String& stepText)
    : m_functionName(rtl::AnsiToString(functionName ? functionName : "")), m_line(rtl::IntToStr(line)) {
  myDebugMsgW(rtl::Format(u"Enter Functin = %s, line = %s, %s", {m_functionName, m_line, stepText}).c_str());
}

MyAutoFunctionMsg::~MyAutoFunctionMsg() {
  myDebugMsgW(rtl::Format(u"Leave Functin = %s, line = %s", {m_functionName, m_line}).c_str());
}
