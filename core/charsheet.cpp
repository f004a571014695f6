#include "core/charsheet.h"

#include "base/sysutils.h"

#include "core/savelayout.h"

namespace velstora {

void ShowRecord(TZebFileDump& image, int32_t character, int32_t slot, SheetTexts& texts) {
  const auto base = RecordBase(character, slot);
  if (!base) return;
  image.Offset = *base;
  for (std::size_t i = 0; i < SheetFields.size(); ++i) {
    texts[i] = standin::IntToStr(image.ReadByte(SheetFields[i].AttributeIndex));
  }
}

void StoreRecord(TZebFileDump& image, int32_t character, int32_t slot, const SheetTexts& texts) {
  const auto base = RecordBase(character, slot);
  if (!base) return;
  image.Offset = *base;
  // Field by field: a bad text stops here, with the fields before it already written.
  for (std::size_t i = 0; i < SheetFields.size(); ++i) {
    const int32_t value = standin::StrToInt(standin::Trim(texts[i]));
    image.WriteByte(static_cast<uint8_t>(value), SheetFields[i].AttributeIndex);
  }
}

}  // namespace velstora
