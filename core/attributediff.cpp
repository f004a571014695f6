/*
 * Compares two save images only at the attribute positions the layout gives, so bytes that differ
 * elsewhere go unreported.
 */
#include "core/attributediff.h"

#include "core/savelayout.h"

namespace velstora {

std::vector<AttributeDifference> AttributeDifferences(std::span<const uint8_t> now,
                                                      std::span<const uint8_t> then) {
  const auto at = [](std::span<const uint8_t> bytes, std::size_t position) {
    return position < bytes.size() ? std::optional<uint8_t>(bytes[position]) : std::nullopt;
  };
  std::vector<AttributeDifference> differences;
  for (int32_t slot = 0; slot < SlotCount; ++slot) {
    for (int32_t character = 0; character < CharacterCount; ++character) {
      // Dereferenced unchecked: RecordBase must give a base for each pair within these loop
      // bounds.
      const auto base = static_cast<std::size_t>(*RecordBase(character, slot));
      for (std::size_t field = 0; field < FieldCount; ++field) {
        const std::size_t position =
            base + static_cast<std::size_t>(SheetFields[field].AttributeIndex);
        const auto a = at(now, position), b = at(then, position);
        // A missing byte differs from any value, even 0, but two missing ones are equal: with
        // sizes 10 and 12, position 11 is reported, position 12 not.
        if (a != b) differences.push_back({slot, character, field, a, b});
      }
    }
  }
  return differences;
}

}  // namespace velstora
