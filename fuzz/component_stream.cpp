// The component stream readers on any bytes: the text form and the binary form of a component
// and a binary property list. What they read is written again in both forms, and reading that
// gives the same: the binary form reads back to the same tree, and the printed text (of a tree
// whose names the text form can hold) reads back and prints the same.
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Filer.h"

namespace {

bool Identifier(std::string_view name, bool dotted) {
  auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  bool atStart = true;
  for (char c : name) {
    if (atStart ? !start(c) : !(start(c) || (c >= '0' && c <= '9') || (dotted && c == '.'))) return false;
    atStart = dotted && c == '.';
  }
  return !atStart;
}

bool Textual(const std::vector<rtl::TFilerProperty>& properties);

bool Textual(const rtl::TFilerValue& value) {
  using Kind = rtl::TFilerValue::Kind;
  if (value.kind == Kind::Ident) return Identifier(value.Ident, false);
  if (value.kind == Kind::Float) return std::isfinite(value.Float);
  if (value.kind == Kind::Set) {
    for (const auto& item : value.Set) {
      if (!Identifier(item, false)) return false;
    }
  }
  for (const auto& item : value.List) {
    if (!Textual(item)) return false;
  }
  for (const auto& item : value.Items) {
    if (!Textual(item)) return false;
  }
  return true;
}

// The text form's words that end or begin an object or an item where a property name would stand.
bool Keyword(std::string_view name) {
  for (std::string_view word : {"end", "object", "inherited", "inline", "item"}) {
    if (name.size() == word.size() &&
        std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) { return (a | 0x20) == b; })) {
      return true;
    }
  }
  return false;
}

bool Textual(const std::vector<rtl::TFilerProperty>& properties) {
  for (const auto& property : properties) {
    if (!Identifier(property.Name, true) || Keyword(property.Name) || !Textual(property.Value)) return false;
  }
  return true;
}

// Whether the text form can hold the tree: the binary form takes any bytes as a name and any
// float, the text form identifiers only, no property named like one of its words, and finite
// floats (printing refuses the others).
bool Textual(const rtl::TFilerObject& object) {
  if (!Identifier(object.ClassName, false) || (!object.Name.empty() && !Identifier(object.Name, false))) return false;
  if (!Textual(object.Properties)) return false;
  for (const auto& child : object.Children) {
    if (!Textual(child)) return false;
  }
  return true;
}

// A tree's binary form reads back to the same tree, and its text form reads back to the same tree
// and prints the same again.
void CheckTree(const rtl::TFilerObject& object, const std::string& input) {
  const std::string binary = rtl::WriteObjectBinary(object);
  size_t used = 0;
  const rtl::TFilerObject fromBinary = rtl::ReadObjectBinary(binary, &used);
  FUZZ_CHECK(used == binary.size(), fuzz::Printable(input));
  FUZZ_CHECK(rtl::WriteObjectBinary(fromBinary) == binary, fuzz::Printable(input));
  if (!Textual(object)) return;

  const std::string text = rtl::PrintObjectText(object);
  rtl::TFilerObject fromText;
  try {
    fromText = rtl::ParseObjectText(text);
  } catch (const std::exception& e) {
    fuzz::Fail("a printed component reads back", std::string(e.what()) + "\n" + text);
  }
  FUZZ_CHECK(fromText == object, "input: " + fuzz::Printable(input) + "\n--- printed:\n" + text);
  const std::string printedAgain = rtl::PrintObjectText(fromText);
  if (printedAgain != text) {
    fuzz::Fail("a printed component prints the same again",
               "input: " + fuzz::Printable(input) + "\n--- printed:\n" + text + "--- again:\n" + printedAgain);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // What is read must go through the checks without raising: they run outside the handlers.
  std::optional<rtl::TFilerObject> fromText, fromBinary;
  std::optional<std::vector<rtl::TFilerProperty>> properties;
  try {
    fromText = rtl::ParseObjectText(input);
  } catch (const rtl::Exception&) {
  }
  try {
    fromBinary = rtl::ReadObjectBinary(input);
  } catch (const rtl::Exception&) {
  }
  try {
    properties = rtl::ReadPropertiesBinary(input);
  } catch (const rtl::Exception&) {
  }
  if (fromText) CheckTree(*fromText, input);
  if (fromBinary) CheckTree(*fromBinary, input);
  if (properties) {
    const std::string written = rtl::WritePropertiesBinary(*properties);
    FUZZ_CHECK(rtl::WritePropertiesBinary(rtl::ReadPropertiesBinary(written)) == written, fuzz::Printable(input));
  }
  return 0;
}
