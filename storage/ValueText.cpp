#include "storage/ValueText.h"

#include <new>
#include <stdexcept>

namespace {

// Whether every character is below 256; or-ed together, so that the loop vectorises.
bool AllLatin1(std::u16string_view text) {
  char16_t bits = 0;
  for (char16_t c : text) bits |= c;
  return bits < 256;
}

}  // namespace

std::unique_ptr<char, TrsValueText::FreeBlock> TrsValueText::NewBlock(size_t n, bool wide) {
  if (n > kLengthMask) throw std::length_error("text too long for a key value");
  const uint32_t header = static_cast<uint32_t>(n) | (wide ? kWide : 0u);
  std::unique_ptr<char, FreeBlock> block(static_cast<char*>(std::malloc(BlockBytes(header))));
  if (!block) throw std::bad_alloc();
  std::memcpy(block.get(), &header, sizeof header);
  return block;
}

TrsValueText::TrsValueText(const TrsValueText& other) {
  if (!other.m_block) return;
  const size_t bytes = BlockBytes(other.Header());
  m_block.reset(static_cast<char*>(std::malloc(bytes)));
  if (!m_block) throw std::bad_alloc();
  std::memcpy(m_block.get(), other.m_block.get(), bytes);
}

TrsValueText& TrsValueText::operator=(const TrsValueText& other) {
  if (this != &other) *this = TrsValueText(other);
  return *this;
}

void TrsValueText::Assign(std::u16string_view text) {
  if (text.empty()) {
    m_block.reset();
    return;
  }
  // The new block is filled before the old one goes: the text may be a view of it.
  const bool wide = !AllLatin1(text);
  std::unique_ptr<char, FreeBlock> block = NewBlock(text.size(), wide);
  char* chars = block.get() + kHeaderBytes;
  if (wide) {
    std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
    std::memset(chars + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
  } else {
    auto* bytes = reinterpret_cast<unsigned char*>(chars);
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<unsigned char>(text[i]);
  }
  m_block = std::move(block);
}

String TrsValueText::Str() const {
  return VisitChars([](auto chars) { return String(chars.begin(), chars.end()); });
}

void TrsValueText::AppendTo(String& out) const {
  VisitChars([&](auto chars) {
    const size_t at = out.size();
    out.resize(at + chars.size());
    std::copy(chars.begin(), chars.end(), out.begin() + static_cast<ptrdiff_t>(at));
  });
}

const char16_t* TrsValueText::WideData() const {
  if (!m_block) return u"";
  if (!IsWide()) {
    const size_t n = size();
    std::unique_ptr<char, FreeBlock> block = NewBlock(n, true);
    auto* units = reinterpret_cast<char16_t*>(block.get() + kHeaderBytes);
    std::copy(Bytes(), Bytes() + n, units);
    units[n] = 0;
    m_block = std::move(block);
  }
  return Units();
}

bool TrsValueText::operator==(const TrsValueText& other) const {
  if (size() != other.size()) return false;
  if (IsWide() == other.IsWide())
    return size() == 0 || std::memcmp(m_block.get(), other.m_block.get(), BlockBytes(Header())) == 0;
  // The same characters may be kept either way once one of them was widened in place.
  return VisitChars([&](auto mine) {
    return other.VisitChars([&](auto theirs) { return std::equal(mine.begin(), mine.end(), theirs.begin()); });
  });
}

bool TrsValueText::operator==(std::u16string_view text) const {
  if (size() != text.size()) return false;
  return VisitChars([&](auto chars) { return std::equal(chars.begin(), chars.end(), text.begin()); });
}
