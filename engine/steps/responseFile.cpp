#include "engine/steps/responseFile.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Notices.h"
#include "platform/win/Types.h"
#include "tools/Mydebugmsg.h"

String g_responseFileName;

namespace {

String twoDigits(int value) {
  String text = rtl::IntToStr(value % 100);
  return text.size() < 2 ? u"0" + text : text;
}

}  // namespace

AnsiString responseFileText(int exitCode) {
  uint16_t year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(rtl::Now(), year, month, day, hour, minute, second, msec);
  const rtl::TFormatSettings& regional = rtl::FormatSettings();
  const String dateSep(1, regional.DateSeparator), timeSep(1, regional.TimeSeparator);
  String text = u"[ResponseResult]\r\nResultCode=" + rtl::IntToStr(exitCode) + u"\r\nDateTime=" + twoDigits(year) +
                dateSep + twoDigits(month) + dateSep + twoDigits(day) + u" " + twoDigits(hour) + timeSep +
                twoDigits(minute) + timeSep + twoDigits(second) + u"\r\n";
  return rtl::StringToAnsi(text);
}

void writeResponseFile(int exitCode) {
  if (g_responseFileName.empty()) return;
  if (win::WriteWholeFile(g_responseFileName, responseFileText(exitCode))) return;
  String line =
      u"Cannot write the response file " + g_responseFileName + u": " + win::SysErrorMessage(win::GetLastError());
  // The file that stands there holds the result of an earlier step or run, which this one did
  // not have: it goes, so that no result is claimed rather than a wrong one.
  // A read-only file is left as it is, as Windows would not delete it either.
  if (win::FileExists(g_responseFileName)) {
    const bool readOnly = (win::GetFileAttributesW(g_responseFileName) & win::FILE_ATTRIBUTE_READONLY) != 0;
    line += !readOnly && win::DeleteFileW(g_responseFileName)
                ? u"; the earlier file is removed"
                : u"; the earlier file stays, and its result is not this run's";
  }
  myDebugMsgW(line.c_str());
  win::SayOnStderr(rtl::ToUtf8(line));
}
