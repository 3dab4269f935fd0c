// The class library's byte streams: the abstract stream and the memory stream that holds
// a whole file image (the configuration storage reads and writes through it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes at the position; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes count bytes at the position, growing the stream as needed; returns count.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves the position (clamped at 0) and returns it.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() const { return const_cast<TStream*>(this)->Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  // Copies count bytes (all from the position to the end when count is 0) from source.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a growing block of memory.
class TMemoryStream : public TStream {
 public:
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(m_data.size()); }
  void SetSize(int64_t size) override;

  // Empties the stream and moves to its start.
  void Clear();
  // The stream's bytes.
  const char* Memory() const { return m_data.data(); }
  char* Memory() { return m_data.data(); }
  const std::string& Bytes() const { return m_data; }
  // Replaces the whole content (position at the start).
  void SetBytes(std::string bytes);

 private:
  std::string m_data;
  size_t m_position = 0;
};

}  // namespace rtl

using rtl::TMemoryStream;
using rtl::TStream;
