// The INI text back-end of the storage: writes a storage's sections and typed keys as INI
// text (UTF-16 with a byte-order mark, or 8-bit) and reads such text back into a storage.
#pragma once

#include <memory>

#include "storage/rsStorageData.h"

enum class TrsIniCompactOption : uint8_t { coHexStr };
using TrsIniCompactOptions = EnumSet<TrsIniCompactOption>;

class TrsIniData : public TrsStreamData {
  RTL_PUBLISHED
 public:
  explicit TrsIniData(TComponent* owner = nullptr);
  ~TrsIniData() override;

  // Text written around the body; the line "%BODY%" marks where the body goes.
  TStringList& Template() { return *FTemplate; }
  void SetTemplate(const TStringList& value) { FTemplate->Assign(value); }
  TrsIniCompactOptions CompactOptions() const { return FCompactOptions; }
  void SetCompactOptions(TrsIniCompactOptions value) { FCompactOptions = value; }
  bool FixedDateTimeFormat() const { return FFixedDTFormat; }
  void SetFixedDateTimeFormat(bool value) { FFixedDTFormat = value; }

  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;

 private:
  class Reader;
  // Writes text in the width of the file being written (UTF-16, or the ANSI code page).
  void WriteText(std::u16string_view text);
  // Appends the text of a key's value as it stands after "NAME=".
  void AppendValue(String& out, const String& name, const TrsKeyValue& value) const;
  // Writes one key's line, the key under that name.
  void WriteKeyLine(const String& name, const TrsKeyValue& value);

  TrsIniCompactOptions FCompactOptions;
  bool IsUnicode = false;
  std::unique_ptr<TStringList> FTemplate;
  int CharSize = 1;
  bool FFixedDTFormat = false;
  String FLine;  // the line being written, kept for its memory
};
