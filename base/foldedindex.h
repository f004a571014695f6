#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace velstora {

// Case folding as far as ASCII goes; other bytes compare as they are.
constexpr char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Names within owners (values within a key, keys within a key), matched without regard to ASCII
// case, in one flat open-addressed table: a store of many thousand names is indexed without an
// allocation per name. The names themselves stay with their owners; NameOf(owner, index) gives
// one back for comparison.
class FoldedIndex {
 public:
  template <typename NameOf>
  const std::uint32_t* Find(std::uint32_t owner, std::string_view name, NameOf&& nameOf) const {
    if (FSlots.empty()) return nullptr;
    const std::uint64_t hash = Hash(owner, name);
    for (std::size_t at = hash & (FSlots.size() - 1);; at = (at + 1) & (FSlots.size() - 1)) {
      const Slot& slot = FSlots[at];
      if (slot.Index == Empty) return nullptr;
      if (slot.Hash == hash && slot.Owner == owner && FoldedEqual(nameOf(owner, slot.Index), name))
        return &slot.Index;
    }
  }

  // The index already held for the name, or index, now held for it; second says which.
  template <typename NameOf>
  std::pair<std::uint32_t, bool> Insert(std::uint32_t owner, std::string_view name,
                                        std::uint32_t index, NameOf&& nameOf) {
    if ((FUsed + 1) * 4 > FSlots.size() * 3) Grow();
    const std::uint64_t hash = Hash(owner, name);
    for (std::size_t at = hash & (FSlots.size() - 1);; at = (at + 1) & (FSlots.size() - 1)) {
      Slot& slot = FSlots[at];
      if (slot.Index == Empty) {
        slot = Slot{hash, owner, index};
        ++FUsed;
        return {index, true};
      }
      if (slot.Hash == hash && slot.Owner == owner && FoldedEqual(nameOf(owner, slot.Index), name))
        return {slot.Index, false};
    }
  }

 private:
  static constexpr std::uint32_t Empty = UINT32_MAX;
  struct Slot {
    std::uint64_t Hash = 0;
    std::uint32_t Owner = 0;
    std::uint32_t Index = Empty;
  };

  static std::uint64_t Hash(std::uint32_t owner, std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull ^ (owner * 0x9E3779B97F4A7C15ull);
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
    return hash ^ (hash >> 29);
  }

  void Grow() {
    std::vector<Slot> old(FSlots.empty() ? 16 : FSlots.size() * 2);
    old.swap(FSlots);
    for (const Slot& slot : old) {
      if (slot.Index == Empty) continue;
      std::size_t at = slot.Hash & (FSlots.size() - 1);
      while (FSlots[at].Index != Empty) at = (at + 1) & (FSlots.size() - 1);
      FSlots[at] = slot;
    }
  }

  std::vector<Slot> FSlots;
  std::size_t FUsed = 0;
};

}  // namespace velstora
