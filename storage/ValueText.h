// The text of a string value in a key record, kept small: one pointer to a block that holds the
// length and the characters, one byte each while every character is below 256 (Latin-1), else
// UTF-16. A large configuration holds a million of them, mostly short ASCII.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Strings.h"

class TrsValueText {
 public:
  TrsValueText() = default;
  explicit TrsValueText(std::u16string_view text) { Assign(text); }
  TrsValueText(const TrsValueText& other);
  TrsValueText(TrsValueText&&) noexcept = default;
  TrsValueText& operator=(const TrsValueText& other);
  TrsValueText& operator=(TrsValueText&&) noexcept = default;
  TrsValueText& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }

  bool empty() const { return !m_block; }
  size_t size() const { return m_block ? Header() & kLengthMask : 0; }
  void clear() { m_block.reset(); }

  // A copy in UTF-16.
  String Str() const;
  // Appends the text to out.
  void AppendTo(String& out) const;

  // Calls f with the characters as they are kept: a std::span<const unsigned char> of Latin-1
  // characters, or a std::u16string_view.
  template <typename F>
  decltype(auto) VisitChars(F&& f) const {
    if (!m_block) return f(std::span<const unsigned char>());
    if (IsWide()) return f(std::u16string_view(Units(), size()));
    return f(std::span<const unsigned char>(Bytes(), size()));
  }

  // Calls f with the text as a std::u16string_view, widened into a temporary (on the stack when
  // short) if need be; the block stays as it is.
  template <typename F>
  decltype(auto) WithWide(F&& f) const {
    if (!m_block) return f(std::u16string_view());
    if (IsWide()) return f(std::u16string_view(Units(), size()));
    const size_t n = size();
    if (n <= kStackChars) {
      char16_t buffer[kStackChars];
      rtl::WidenLatin1(Bytes(), n, buffer);
      return f(std::u16string_view(buffer, n));
    }
    const String wide = Str();
    return f(std::u16string_view(wide));
  }

  // The UTF-16 characters, zero-terminated, for callers that need them in place: a one-byte
  // block is turned into UTF-16 first and stays so until the text is assigned again. Like every
  // change of the store, this wants the store's one thread (or its lock).
  const char16_t* WideData() const;

  // Where the text is kept (null for the empty text), for a cache hint.
  const void* Address() const { return m_block.get(); }

  bool operator==(const TrsValueText& other) const;
  bool operator==(std::u16string_view text) const;

 private:
  struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
  };
  static constexpr uint32_t kWide = 0x80000000u;  // header flag: the characters are UTF-16
  static constexpr uint32_t kLengthMask = 0x7FFFFFFFu;
  static constexpr size_t kHeaderBytes = sizeof(uint32_t);
  static constexpr size_t kStackChars = 256;

  bool IsWide() const { return m_block && (Header() & kWide); }
  uint32_t Header() const {
    uint32_t header;
    std::memcpy(&header, m_block.get(), sizeof header);
    return header;
  }
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(m_block.get()) + kHeaderBytes; }
  const char16_t* Units() const { return reinterpret_cast<const char16_t*>(m_block.get() + kHeaderBytes); }
  // The bytes of a block with this header: a UTF-16 block has room for a terminating zero.
  static size_t BlockBytes(uint32_t header) {
    const size_t n = header & kLengthMask;
    return kHeaderBytes + ((header & kWide) ? (n + 1) * sizeof(char16_t) : n);
  }
  // A block for n characters, its header written.
  static std::unique_ptr<char, FreeBlock> NewBlock(size_t n, bool wide);
  void Assign(std::u16string_view text);

  mutable std::unique_ptr<char, FreeBlock> m_block;  // null: the empty text
};
