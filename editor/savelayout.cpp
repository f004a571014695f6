#include "editor/savelayout.h"

namespace {

// Records of one slot lie 50 bytes apart; slots lie 33659 bytes apart.
constexpr int32_t FirstRecord = 0xD62;
constexpr int32_t RecordStride = 0x32;
constexpr int32_t SlotStride = 0x837B;

}  // namespace

std::optional<int32_t> RecordBase(int32_t character, int32_t slot) {
  if (character < 0 || character >= CharacterCount || slot < 0 || slot >= SlotCount) {
    return std::nullopt;
  }
  return FirstRecord + RecordStride * character + SlotStride * slot;
}

// Byte 7 of a record has no field: it is never read or written.
const std::array<SheetField, 9> SheetFields = {{
    {"統制率", 0},
    {"航海術", 1},
    {"知識", 2},
    {"直感", 3},
    {"勇気", 4},
    {"剣技", 5},
    {"魅力", 6},
    {"航海ﾚﾍﾞﾙ", 8},
    {"戦術ﾚﾍﾞﾙ", 9},
}};

const std::array<const char*, CharacterCount> CharacterCaptions = {
    "ジョアン", "カタリーナ", "オットー", "エルネスト", "ピエトロ", "アル",
};
