#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "components/zebfileio.h"
#include "core/savelayout.h"

namespace velstora {

// The texts of Edit1 ... Edit9, in that order.
using SheetTexts = std::array<std::string, FieldCount>;

// Fills texts from the record's attribute bytes (signed decimal). No record: nothing changes.
void ShowRecord(TZebFileDump& image, int32_t character, int32_t slot, SheetTexts& texts);

// Writes the low 8 bits of each text's number into the record, field by field. Throws
// EConvertError at the first text that is not an integer; the fields before it are written.
void StoreRecord(TZebFileDump& image, int32_t character, int32_t slot, const SheetTexts& texts);

}  // namespace velstora
