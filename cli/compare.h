#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velstora::cli {

// One attribute byte that differs between two saves.
struct Change {
  int32_t Slot;
  int32_t Character;
  std::size_t Field;
  int8_t Old;
  int8_t New;
};

struct Comparison {
  std::vector<Change> Changes;  // in slot, character and field order
  std::size_t OtherBytes = 0;   // differing bytes outside the attributes, the size gap included
};

// Both must be saves (at least MinimumSaveSize bytes), so that every attribute lies inside both.
Comparison Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace velstora::cli
