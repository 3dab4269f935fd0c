// The keys as the forms see them: virtual-key codes and the modifiers held with a key.
#pragma once

#include <algorithm>

#include "platform/win/Messages.h"

namespace forms {

using win::WORD;

// Modifier keys held with a key.
enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
class TShiftState {
 public:
  TShiftState() = default;
  TShiftState(unsigned flags) : m_flags(flags) {}
  bool Contains(TShiftStateFlag flag) const { return (m_flags & flag) != 0; }
  unsigned Flags() const { return m_flags; }

 private:
  unsigned m_flags = 0;
};

constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F10 = 0x79;

// What MovedSelection returns for a key that moves no selection.
constexpr int kNoMove = -2;

// Where a key moves the selection of `count` entries from `current` (-1: none, when any key but
// End selects the first entry): the keys `back` and `forth` by one, Home and End to the ends, the
// page keys by `page` entries (not at all when it is 0); always within the entries. kNoMove for
// another key, or when there are no entries.
inline int MovedSelection(WORD key, int current, int count, WORD back, WORD forth, int page) {
  if (count <= 0) return kNoMove;
  int target;
  if (key == back)
    target = current - 1;
  else if (key == forth)
    target = current + 1;
  else if (key == VK_HOME)
    target = 0;
  else if (key == VK_END)
    target = count - 1;
  else if (page > 0 && key == VK_PRIOR)
    target = current - page;
  else if (page > 0 && key == VK_NEXT)
    target = current + page;
  else
    return kNoMove;
  if (current < 0 && key != VK_END) target = 0;
  return std::clamp(target, 0, count - 1);
}

}  // namespace forms
