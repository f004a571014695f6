#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velstora {

// One attribute byte that two images of a save hold differently. A byte that lies past an
// image's end is no value (a short or damaged file).
struct AttributeDifference {
  int32_t Slot = 0;
  int32_t Character = 0;
  std::size_t Field = 0;  // index into SheetFields
  std::optional<uint8_t> Now;
  std::optional<uint8_t> Then;
};

// Every attribute that differs between now and then, in slot, character and field order.
std::vector<AttributeDifference> AttributeDifferences(std::span<const uint8_t> now,
                                                      std::span<const uint8_t> then);

}  // namespace velstora
