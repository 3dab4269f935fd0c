// The two command-line splitters on any text (UTF-16, from the input's bytes in pairs), and their
// round trips: the arguments quoted back into a line split again to the same arguments, by the
// Windows C run-time rules (backslashes before quotes doubled) and by the class library's rules
// (blanks and control characters grouped in double quotes; these rules cannot keep a quote).
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/CmdLine.h"
#include "platform/rtl/Strings.h"
#include "platform/win/ProcessRunner.h"

namespace {

// One argument as a program that builds a command line writes it for the C run-time's splitter.
String QuoteForRuntime(const String& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == String::npos) return arg;
  String out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
    } else if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');
      backslashes = 0;
    } else {
      out.append(backslashes, u'\\');
      backslashes = 0;
    }
    if (c != u'\\') out += c;
  }
  out.append(backslashes * 2, u'\\');
  return out + u'"';
}

String QuoteForClassLibrary(const String& param) {
  for (char16_t c : param) {
    if (c <= u' ') return u"\"" + param + u"\"";
  }
  return param;
}

std::string Describe(const String& line, const std::vector<String>& a, const std::vector<String>& b) {
  std::string out = "line: " + fuzz::Printable(rtl::ToUtf8(line)) + "\nfirst:";
  for (const auto& s : a) out += " [" + fuzz::Printable(rtl::ToUtf8(s)) + "]";
  out += "\nagain:";
  for (const auto& s : b) out += " [" + fuzz::Printable(rtl::ToUtf8(s)) + "]";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String line(size / 2, u'\0');
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

  const std::vector<String> args = win::SplitArguments(line);
  String quoted;
  for (const auto& arg : args) quoted += (quoted.empty() ? u"" : u" ") + QuoteForRuntime(arg);
  const std::vector<String> again = win::SplitArguments(quoted);
  if (again != args) fuzz::Fail("runtime rules: split, quote, split", Describe(line, args, again));

  std::vector<String> params;
  for (auto& param : rtl::SplitParams(line)) {
    FUZZ_CHECK(param.find(u'"') == String::npos, Describe(line, params, {param}));
    if (!param.empty()) params.push_back(std::move(param));  // an empty parameter has no written form
  }
  String joined;
  for (const auto& param : params) joined += (joined.empty() ? u"" : u" ") + QuoteForClassLibrary(param);
  const std::vector<String> paramsAgain = rtl::SplitParams(joined);
  if (paramsAgain != params)
    fuzz::Fail("class library rules: split, quote, split", Describe(line, params, paramsAgain));
  return 0;
}
