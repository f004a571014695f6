#include "core/savelayout.h"

namespace velstora {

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
const std::array<SheetField, FieldCount> SheetFields = {{
    {LeadershipCaption, "leadership", 0},
    {SeamanshipCaption, "seamanship", 1},
    {KnowledgeCaption, "knowledge", 2},
    {IntuitionCaption, "intuition", 3},
    {CourageCaption, "courage", 4},
    {SwordplayCaption, "swordplay", 5},
    {CharmCaption, "charm", 6},
    {NavigationLevelCaption, "navigation-level", 8},
    {BattleLevelCaption, "battle-level", 9},
}};

const int64_t MinimumSaveSize = int64_t{FirstRecord} + RecordStride * (CharacterCount - 1) +
                                int64_t{SlotStride} * (SlotCount - 1) +
                                SheetFields.back().AttributeIndex + 1;

const std::array<const char*, CharacterCount> CharacterCaptions = {
    JoaoCaption, CatalinaCaption, OttoCaption, ErnestoCaption, PietroCaption, AlCaption,
};

}  // namespace velstora
