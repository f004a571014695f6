#include "cli/lookup.h"

#include <string_view>
#include <utility>

#include "base/sysutils.h"
#include "base/widthfold.h"
#include "cli/clierror.h"
#include "cli/messages.h"
#include "core/savelayout.h"

namespace velstora::cli {
namespace {

// The captions that end in half-width katakana, as an input method writes them in full width.
constexpr std::pair<const char*, const char*> OtherSpellings[] = {
    {NavigationLevelFullWidth, NavigationLevelCaption},
    {BattleLevelFullWidth, BattleLevelCaption},
};

// Decimal digits only, full-width ones too: a slot or a character is a word on the command
// line, not a box.
std::optional<int32_t> SmallNumber(const std::string& typed) {
  const std::string word = FoldFullWidth(typed);
  if (word.empty() || word.size() > 2) return std::nullopt;
  int32_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int32_t ParseSlot(const std::string& word) {
  const auto number = SmallNumber(word);
  if (!number || *number < 1 || *number > SlotCount)
    throw InputError(SubstituteArg(BadSlotText, word));
  return *number - 1;
}

int32_t ParseCharacter(const std::string& word) {
  if (const auto number = SmallNumber(word); number && *number >= 1 && *number <= CharacterCount)
    return *number - 1;
  for (int32_t c = 0; c < CharacterCount; ++c)
    if (word == CharacterCaptions[static_cast<std::size_t>(c)]) return c;
  throw InputError(SubstituteArg(BadCharacterText, word));
}

std::size_t FindField(const std::string& typed) {
  std::string_view word = typed;
  for (const auto& [other, caption] : OtherSpellings)
    if (word == other) word = caption;
  for (std::size_t i = 0; i < SheetFields.size(); ++i)
    if (word == SheetFields[i].Caption || word == SheetFields[i].Key) return i;
  throw InputError(SubstituteArg(BadFieldText, typed));
}

uint8_t ParseValue(std::size_t field, const std::string& text) {
  // The caption goes in first: it holds no "%s", what was typed may.
  const char* caption = SheetFields[field].Caption;
  const std::string trimmed = standin::Trim(text);
  int32_t value = 0;
  try {
    value = standin::StrToInt(trimmed);
  } catch (const standin::EConvertError& e) {
    throw InputError(SubstituteArg(SubstituteArg(NotANumberText, caption), e.what()));
  }
  if (value < -128 || value > 255)
    throw InputError(SubstituteArg(SubstituteArg(OutOfRangeText, caption), trimmed));
  return static_cast<uint8_t>(value);
}

}  // namespace velstora::cli
