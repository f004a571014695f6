#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/messages.h"

namespace velstora {

// Where the character records lie in the save file: the one place that knows its layout.

inline constexpr int32_t CharacterCount = 6;
inline constexpr int32_t SlotCount = 10;
// The attributes a record shows: the nine boxes of the character sheet.
inline constexpr std::size_t FieldCount = 9;

// First byte of character's record in slot, or no record outside 0..5 and 0..9.
std::optional<int32_t> RecordBase(int32_t character, int32_t slot);

struct SheetField {
  const char* Caption;     // the label's caption, UTF-8
  const char* Key;         // an ASCII name for scripts: "leadership", "navigation-level" ...
  int32_t AttributeIndex;  // byte position inside the record
};

// The nine fields in the order of Edit1 ... Edit9.
extern const std::array<SheetField, FieldCount> SheetFields;

// A save holds all ten slots: it reaches at least past the last attribute of the last record.
extern const int64_t MinimumSaveSize;

// The tab captions in character order.
extern const std::array<const char*, CharacterCount> CharacterCaptions;

}  // namespace velstora
