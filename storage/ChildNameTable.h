// The storage's sections by parent and name as written, in one flat open-addressed table:
// a slot holds the hash, the parent, the record's id and the name's text: the characters
// themselves (one byte each) when the name is short and has none above 255, as a configuration's
// names are, else a pointer to the record's name. A look-up then usually reads one cache line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Item has `Name` (a String), `ParentId` and `Id`. Names are compared exactly (case and all).
//
// Beside each record the table keeps a word for its owner: what helps reach what the id leads to
// (where that is in memory, say). The table only stores it; a new listing starts it at 0.
template <class Item>
class ChildNameTable {
 public:
  struct Found {
    int32_t id = -1;           // -1: none listed
    uint64_t* word = nullptr;  // the record's word; valid until the table next changes
  };

  // A parent and name to look up, hashed. Making one starts fetching the slot where its look-up
  // begins: what the caller does before the look-up then overlaps that wait.
  struct Probe {
    int32_t parentId = 0;
    std::u16string_view name;
    uint64_t hash = 0;
  };
  Probe Prepare(int32_t parentId, std::u16string_view name) const {
    const Probe probe{parentId, name, Hash(parentId, name)};
    if (!FSlots.empty()) __builtin_prefetch(&FSlots[probe.hash & (FSlots.size() - 1)]);
    return probe;
  }

  // The record listed under the probe's parent and name (without reading the record). Before a
  // name's text is compared, candidate(id, word) is told what its slot holds: a caller that will
  // read what the id leads to can start fetching it meanwhile.
  template <class Candidate>
  Found Lookup(const Probe& probe, Candidate&& candidate) const {
    if (FSlots.empty()) return Found{};
    const Slot& slot = FSlots[Locate(probe.parentId, probe.name, probe.hash, candidate)];
    return slot.length ? Found{slot.id, &slot.word} : Found{};
  }
  // The id of the record listed under the parent and name, -1 if none.
  int32_t Find(int32_t parentId, std::u16string_view name) const {
    return Lookup(Probe{parentId, name, Hash(parentId, name)}, Ignore).id;
  }

  // Lists the record under its parent and name, in place of any record listed under them.
  // The record's name must not be empty, and must stay where it is while it is listed.
  void Set(const Item& item) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) Grow();
    const uint64_t hash = Hash(item.ParentId, item.Name);
    Slot& slot = FSlots[Locate(item.ParentId, item.Name, hash, Ignore)];
    if (!slot.length) ++FCount;
    slot = Slot{};
    slot.hash = static_cast<uint32_t>(hash);
    slot.parentId = item.ParentId;
    slot.id = item.Id;
    slot.length = static_cast<uint32_t>(item.Name.size());
    slot.inlined = item.Name.size() <= kInlineChars &&
                   std::all_of(item.Name.begin(), item.Name.end(), [](char16_t c) { return c < 256; });
    if (slot.inlined) {
      slot.text = Text{};
      std::copy(item.Name.begin(), item.Name.end(), slot.text.chars);
    } else {
      slot.name = item.Name.data();
    }
  }

  void Erase(int32_t parentId, std::u16string_view name) {
    if (FSlots.empty()) return;
    size_t hole = Locate(parentId, name, Hash(parentId, name), Ignore);
    if (!FSlots[hole].length) return;
    --FCount;
    // Backward shift: every following entry that may sit in the hole moves there, so no probe
    // sequence is cut.
    const size_t mask = FSlots.size() - 1;
    for (size_t k = (hole + 1) & mask; FSlots[k].length; k = (k + 1) & mask) {
      const size_t home = FSlots[k].hash & mask;
      if (((k - home) & mask) >= ((k - hole) & mask)) {
        FSlots[hole] = FSlots[k];
        hole = k;
      }
    }
    FSlots[hole] = Slot{};
  }

  void Clear() {
    FSlots = std::vector<Slot>();
    FCount = 0;
  }

 private:
  static constexpr size_t kInlineChars = 40;
  struct Text {
    char chars[kInlineChars];  // the name's characters, each below 256
  };

  // One cache line: a look-up usually reads one line and nothing else.
  struct alignas(64) Slot {
    uint32_t hash = 0;  // low bits of the full hash: the home slot and a cheap first check
    int32_t parentId = 0;
    int32_t id = 0;
    uint32_t length : 31 = 0;   // 0: free (a listed name is never empty)
    uint32_t inlined : 1 = 0;   // the name is in text, else at name
    mutable uint64_t word = 0;  // the owner's, not the table's: it may change it on a look-up
    union {
      const char16_t* name = nullptr;  // the record's own name
      Text text;
    };
  };
  static_assert(sizeof(Slot) == 64);

  static void Ignore(int32_t, uint64_t) {}

  // Whether the slot's name is that name, whose length is the slot's.
  static bool SameName(const Slot& slot, std::u16string_view name) {
    if (!slot.inlined) return std::u16string_view(slot.name, slot.length) == name;
    // Without early exit, so that the loop runs as a few wide steps; a character above 255
    // differs from every byte.
    unsigned differ = 0;
    for (size_t i = 0; i < name.size(); ++i) differ |= name[i] ^ static_cast<unsigned char>(slot.text.chars[i]);
    return differ == 0;
  }

  static uint64_t Hash(int32_t parentId, std::u16string_view name) {
    return std::hash<std::u16string_view>()(name) ^ (static_cast<uint64_t>(parentId) * 0x9E3779B97F4A7C15ull);
  }

  // The slot that holds the name, or the free slot where it would go.
  template <class Candidate>
  size_t Locate(int32_t parentId, std::u16string_view name, uint64_t hash, Candidate&& candidate) const {
    const size_t mask = FSlots.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash);
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& slot = FSlots[i];
      if (!slot.length) return i;
      if (slot.hash == tag && slot.parentId == parentId && slot.length == name.size()) {
        candidate(slot.id, slot.word);
        if (SameName(slot, name)) return i;
      }
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(FSlots);
    // A small file's few sections fit the first table: it starts at four slots (a quarter of a
    // kilobyte) and doubles.
    FSlots.assign(old.empty() ? 4 : old.size() * 2, Slot{});
    const size_t mask = FSlots.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.length) continue;
      size_t i = slot.hash & mask;
      while (FSlots[i].length) i = (i + 1) & mask;
      FSlots[i] = slot;
    }
  }

  std::vector<Slot> FSlots;  // a power of two in size, at most three quarters full
  size_t FCount = 0;
};
