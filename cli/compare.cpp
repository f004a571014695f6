/*
 * Compares two saves byte by byte: first each attribute of every record, giving one Change per
 * difference, then all remaining bytes, which are only counted.
 */
#include "cli/compare.h"

#include <algorithm>

#include "core/savelayout.h"

namespace velstora::cli {

Comparison Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Comparison result;
  // Marks the attribute offsets, so that the second pass does not count a changed attribute again.
  std::vector<bool> attribute(std::max(a.size(), b.size()), false);
  for (int32_t s = 0; s < SlotCount; ++s) {
    for (int32_t c = 0; c < CharacterCount; ++c) {
      const auto base = static_cast<std::size_t>(*RecordBase(c, s));
      for (std::size_t f = 0; f < SheetFields.size(); ++f) {
        const std::size_t at = base + static_cast<std::size_t>(SheetFields[f].AttributeIndex);
        attribute[at] = true;
        if (a[at] != b[at])
          result.Changes.push_back(
              {s, c, f, static_cast<int8_t>(a[at]), static_cast<int8_t>(b[at])});
      }
    }
  }
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i)
    if (a[i] != b[i] && !attribute[i]) ++result.OtherBytes;
  // Bytes only the longer save has count as differing: 10 extra bytes add 10.
  result.OtherBytes += std::max(a.size(), b.size()) - common;
  return result;
}

}  // namespace velstora::cli
