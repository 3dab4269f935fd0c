#include "storage/ValueText.h"

#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Writes the low byte of each unit to bytes; true when every unit is below 256 (else what was
// written is of no use). Sixteen units at a time where the processor has the instructions.
bool NarrowCopy(const char16_t* units, size_t n, unsigned char* bytes) {
  size_t i = 0;
  char16_t high = 0;
#if defined(__SSE2__)
  __m128i seen = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    seen = _mm_or_si128(seen, _mm_or_si128(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(a, b));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(seen, _mm_set1_epi16(static_cast<short>(0xFF00))),
                                       _mm_setzero_si128())) != 0xFFFF)
    return false;
#endif
  for (; i < n; ++i) {
    high |= units[i];
    bytes[i] = static_cast<unsigned char>(units[i]);
  }
  return high < 256;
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
  // The new block is filled before the old one goes: the text may be a view of it. Most texts
  // fit one byte per character, so that is tried first.
  std::unique_ptr<char, FreeBlock> block = NewBlock(text.size(), false);
  if (!NarrowCopy(text.data(), text.size(), reinterpret_cast<unsigned char*>(block.get() + kHeaderBytes))) {
    block = NewBlock(text.size(), true);
    char* units = block.get() + kHeaderBytes;
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    std::memset(units + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
  }
  m_block = std::move(block);
}

String TrsValueText::Str() const {
  String out;
  AppendTo(out);
  return out;
}

void TrsValueText::AppendTo(String& out) const {
  if (IsWide()) {
    out.append(Units(), size());
  } else if (m_block) {
    const size_t at = out.size();
    out.resize(at + size());
    rtl::WidenLatin1(Bytes(), size(), out.data() + at);
  }
}

const char16_t* TrsValueText::WideData() const {
  if (!m_block) return u"";
  if (!IsWide()) {
    const size_t n = size();
    std::unique_ptr<char, FreeBlock> block = NewBlock(n, true);
    auto* units = reinterpret_cast<char16_t*>(block.get() + kHeaderBytes);
    rtl::WidenLatin1(Bytes(), n, units);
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
