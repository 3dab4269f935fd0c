/*
 * Moves bytes between streams through Read and Write: CopyFrom pumps any stream into another in 64
 * KiB chunks. TMemoryStream keeps its bytes in a string with a position that Seek may set past the
 * end.
 */
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>

namespace rtl {

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of zero or less rewinds the source and copies all of it, not just what follows the
  // position.
  if (count <= 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  char buffer[65536];
  int64_t left = count;
  while (left > 0) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(left, sizeof buffer));
    size_t n = source.Read(buffer, chunk);
    // A source that runs out early ends the copy; the return value is the number of bytes actually
    // copied.
    if (n == 0) break;
    Write(buffer, n);
    left -= static_cast<int64_t>(n);
  }
  return count - left;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // A position at or past the end reads nothing.
  if (m_position >= m_data.size()) return 0;
  size_t n = std::min(count, m_data.size() - m_position);
  std::memcpy(buffer, m_data.data() + m_position, n);
  m_position += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  if (m_position == m_data.size()) {
    // Writing at the end, the common case, appends without filling the new room first.
    m_data.append(static_cast<const char*>(buffer), count);
    m_position += count;
    return count;
  }
  // A position past the end grows the string, which zero-fills the gap: with size 4 and position
  // 10, writing 2 bytes gives size 12, with bytes 4 to 9 zero.
  if (m_position + count > m_data.size()) m_data.resize(m_position + count);
  std::memcpy(m_data.data() + m_position, buffer, count);
  m_position += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(m_position)
                                                    : static_cast<int64_t>(m_data.size());
  // Only negative results are clamped; a position past the end is kept.
  m_position = static_cast<size_t>(std::max<int64_t>(0, base + offset));
  return static_cast<int64_t>(m_position);
}

void TMemoryStream::SetSize(int64_t size) {
  m_data.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  // Shrinking pulls the position back to the new end.
  m_position = std::min(m_position, m_data.size());
}

void TMemoryStream::Clear() {
  m_data.clear();
  m_position = 0;
}

void TMemoryStream::SetBytes(std::string bytes) {
  m_data = std::move(bytes);
  m_position = 0;
}

}  // namespace rtl
