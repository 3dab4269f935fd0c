#include "tools/Perinffile2.h"

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "tools/Mydebugmsg.h"
#include "tools/Stringtools.h"

VersionNumber parseVersionString(String versionString) {
  VersionNumber result;
  String text = rtl::Trim(versionString);
  if (text.empty()) return result;
  size_t cut = text.find(u' ');
  if (cut == String::npos) cut = text.find(u',');
  if (cut != String::npos) text = rtl::Trim(std::u16string_view(text).substr(cut + 1));

  TStringList parts;
  const int count = splitString(text, &parts, '.');
  if (count < 2 || count > 4) {
    // The text is an argument, never the format.
    myDebugMsgW(rtl::Format(u"*****Can't Parsing Version String : %s *****", {versionString}).c_str());
    return result;
  }
  int* fields[] = {&result.part1, &result.part2, &result.part3, &result.part4};
  for (int i = 0; i < count; ++i) *fields[i] = rtl::StrToIntDef(parts[i], 0);
  return result;
}

PerInfFile::PerInfFile(String infFilePath) : m_infFilePath(std::move(infFilePath)) {
  if (!m_infFilePath.empty() && win::FileExists(m_infFilePath)) parseInfFile();
}

PerInfFile::~PerInfFile() = default;

VersionNumber PerInfFile::getDriverVersion() {
  return parseVersionString(m_driverVersion);
}

// Run by the constructor once it has found the file.
void PerInfFile::parseInfFile() {
  m_hardwareIds.clear();

  // The file is read once, for the INI reader and the line scan alike. The scan's lines are
  // loaded denying writers, so a file that another program is still writing gives its [Version]
  // and [Manufacturer] entries but no model section; one that cannot be read at all reads as
  // empty.
  std::string bytes;
  const bool linesLoaded = win::ReadWholeFileDenyWrite(m_infFilePath, bytes);
  if (!linesLoaded &&
      !(win::GetLastError() == win::ERROR_SHARING_VIOLATION && win::ReadWholeFile(m_infFilePath, bytes))) {
    bytes.clear();
  }
  TStringList lines;
  lines.SetText(rtl::DecodeText(bytes));

  String modelsName;
  {
    TIniFile ini(m_infFilePath, lines, TIniSyntax::Inf);
    m_classGuid = ini.ReadString(u"Version", u"ClassGUID", u"Error");
    String driverVer = ini.ReadString(u"Version", u"DriverVer", u"0.0.0.0000");
    size_t comma = driverVer.find(u',');
    if (comma == String::npos) {
      m_driverDate.clear();
      m_driverVersion = rtl::Trim(driverVer);
    } else {
      m_driverDate = rtl::Trim(std::u16string_view(driverVer).substr(0, comma));
      m_driverVersion = rtl::Trim(std::u16string_view(driverVer).substr(comma + 1));
    }

    if (m_classGuid != u"Error") {
      TStringList keys;
      ini.ReadSection(u"Manufacturer", &keys);
      for (int i = 0; i < keys.Count(); ++i) {
        String value = ini.ReadString(u"Manufacturer", keys[i], u"Error");
        if (value.empty()) continue;
        TStringList parts;
        if (splitString(value, &parts, ',') > 0) modelsName = parts[0];
        break;
      }
    }
  }
  if (modelsName.empty() || !linesLoaded) return;

  for (int i = 0; i < lines.Count(); ++i) lines.SetString(i, rtl::UpperCase(rtl::TrimView(lines[i])));

  // The first test that holds decides, also when its section gives no id.
  struct Choice {
    bool applies;
    String header;
    int PerInfFile::*flag;
  };
  const String plain = u"[" + modelsName + u"]";
  const Choice choices[] = {
      {modelsName.find(u".NTAMD64") != String::npos, plain, &PerInfFile::m_bAmd64Models},
      {modelsName.find(u".NTX86") != String::npos, plain, &PerInfFile::m_bX86Models},
      {true, plain, &PerInfFile::m_bX86Models},
      {true, u"[" + modelsName + u".NTAMD64]", &PerInfFile::m_bAmd64Models},
      {true, u"[" + modelsName + u".NTX86]", &PerInfFile::m_bX86Models},
  };
  for (const auto& choice : choices) {
    if (!choice.applies || !findSectionHeader(choice.header, &lines)) continue;
    if (parseModelSection(&lines, choice.header)) this->*choice.flag = 1;
    return;
  }
}

bool PerInfFile::findSectionHeader(const String& header, TStringList* lines) {
  const String wanted = rtl::UpperCase(header);
  for (int i = 0; i < lines->Count(); ++i) {
    const String& line = (*lines)[i];
    if (!line.empty() && line[0] == u';') continue;
    if (line.find(wanted) != String::npos) return true;
  }
  return false;
}

void PerInfFile::readSectionLines(TStringList* lines, const String& header, TStringList* out) {
  const String wanted = rtl::UpperCase(header);
  bool inSection = false;
  for (int i = 0; i < lines->Count(); ++i) {
    const String& line = (*lines)[i];
    if (!line.empty() && line[0] == u';') continue;
    if (!inSection) {
      inSection = line.find(wanted) != String::npos;
      continue;
    }
    if (line.find(u'[') != String::npos && line.find(u']') != String::npos) return;
    if (!line.empty()) out->Add(line);
  }
}

bool PerInfFile::parseModelSection(TStringList* lines, const String& header) {
  TStringList sectionLines;
  readSectionLines(lines, header, &sectionLines);
  bool added = false;
  for (int i = 0; i < sectionLines.Count(); ++i) {
    const String& line = sectionLines[i];
    if (line[0] == u';') continue;
    HARDWARE_ID hardwareId;
    if (parseHardwareIdLine(line, hardwareId)) {
      m_hardwareIds.push_back(std::move(hardwareId));
      added = true;
    }
  }
  return added;
}

bool PerInfFile::parseHardwareIdLine(const String& line, HARDWARE_ID& hardwareId) {
  // The bus prefixes, first match wins; AVSTREAM\ before STREAM\, which it contains.
  struct Bus {
    std::u16string_view prefix;
    int busType;
    std::u16string_view vendorMarker, productMarker;
  };
  static constexpr Bus kBuses[] = {
      {u"USB\\", 1, u"VID_", u"PID_"},
      {u"PCI\\", 0, u"VEN_", u"DEV_"},
      {u"AVSTREAM\\", 3, {}, {}},
      {u"STREAM\\", 3, {}, {}},
  };
  // The ids stand after the first "=", before the comment: the description key before them may
  // itself name a device (%USB\VID_045E&PID_930A.DeviceDesc%), and a comment may name anything.
  // A line without "=" is all ids.
  const std::u16string_view text = rtl::CutInfComment(line);
  const size_t equals = text.find(u'=');
  const std::u16string_view ids = equals == std::u16string_view::npos ? text : text.substr(equals + 1);
  for (const auto& bus : kBuses) {
    const size_t start = ids.find(bus.prefix);
    if (start == std::u16string_view::npos) continue;
    // The id text runs from the bus prefix to the end, the compatible ids after it included.
    String id = rtl::Trim(ids.substr(start));
    auto number = [&](std::u16string_view marker) {
      size_t p = marker.empty() ? String::npos : id.find(marker);
      return p == String::npos ? 0 : hexPieceToInt(std::u16string_view(id).substr(p + marker.size(), 4));
    };
    hardwareId.busType = bus.busType;
    hardwareId.vid = number(bus.vendorMarker);
    hardwareId.pid = number(bus.productMarker);
    hardwareId.id = std::move(id);
    return true;
  }
  return false;
}
