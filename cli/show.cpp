/*
 * Prints the attributes of the chosen characters, as a table or as JSON. ShowCommand settles the
 * records first, so a bad slot or character word is refused before the file is read. The table
 * takes its texts from ShowRecord, as the window's boxes do, while the JSON is built from the raw
 * bytes in LoadedFile.
 */
#include <string>
#include <vector>

#include "base/sysutils.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/lookup.h"
#include "cli/messages.h"
#include "cli/savefile.h"
#include "cli/table.h"
#include "core/charsheet.h"
#include "core/savelayout.h"

namespace velstora::cli {
namespace {

struct RecordRef {
  int32_t Slot;
  int32_t Character;
  // Position in the file's bytes where the record starts; a field lies AttributeIndex bytes
  // further on.
  int32_t Base;
};

std::vector<RecordRef> ChosenRecords(const CommandLine& line) {
  // -1 means no restriction and cannot clash with a parsed slot, which starts at 0. With --slot 3
  // and no character, slot is 2 and the six characters of that slot are chosen.
  const int32_t slot = line.Slot ? ParseSlot(*line.Slot) : -1;
  const int32_t character = line.Character ? ParseCharacter(*line.Character) : -1;
  std::vector<RecordRef> records;
  for (int32_t s = 0; s < SlotCount; ++s) {
    if (slot >= 0 && s != slot) continue;
    for (int32_t c = 0; c < CharacterCount; ++c) {
      if (character >= 0 && c != character) continue;
      // The result is dereferenced without a check, which relies on c and s staying below
      // CharacterCount and SlotCount.
      records.push_back({s, c, *RecordBase(c, s)});
    }
  }
  return records;
}

const char* Caption(int32_t character) {
  return CharacterCaptions[static_cast<std::size_t>(character)];
}

void PrintTable(LoadedFile& file, const std::vector<RecordRef>& records, std::ostream& out) {
  std::vector<TextTable::Column> columns = {{SlotHeading, Align::Right},
                                            {CharacterHeading, Align::Left}};
  for (const auto& field : SheetFields) columns.push_back({field.Caption, Align::Right});
  TextTable table(std::move(columns));
  for (const auto& record : records) {
    // The texts the boxes would show for this record.
    SheetTexts texts;
    ShowRecord(*file.Image, record.Character, record.Slot, texts);
    std::vector<std::string> row = {standin::IntToStr(record.Slot + 1), Caption(record.Character)};
    // The texts stand in SheetFields order, the order in which the headings were added, so each
    // row has one cell per column.
    row.insert(row.end(), texts.begin(), texts.end());
    table.AddRow(std::move(row));
  }
  table.Print(out);
}

// Slot and character are printed counting from 1, as the command line takes them, but offset and
// index count from 0. The values and bytes arrays follow the order of the fields list, so a script
// can pair them by position.
void PrintJson(const LoadedFile& file, const std::vector<RecordRef>& records, std::ostream& out) {
  out << "{\n  \"file\": " << JsonString(file.Name) << ",\n  \"size\": " << file.Bytes.size()
      << ",\n  \"fields\": [";
  for (std::size_t i = 0; i < SheetFields.size(); ++i) {
    const auto& field = SheetFields[i];
    out << (i ? ",\n    " : "\n    ") << "{\"key\": " << JsonString(field.Key)
        << ", \"caption\": " << JsonString(field.Caption) << ", \"index\": " << field.AttributeIndex
        << "}";
  }
  out << "\n  ],\n  \"records\": [";
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto& record = records[r];
    std::string values, bytes;
    for (std::size_t i = 0; i < SheetFields.size(); ++i) {
      const uint8_t byte = file.Bytes[static_cast<std::size_t>(record.Base) +
                                      static_cast<std::size_t>(SheetFields[i].AttributeIndex)];
      // The same byte is given twice, signed here and unsigned below: 200 appears as -56 in values
      // and 200 in bytes.
      values += (i ? ", " : "") + std::to_string(static_cast<int8_t>(byte));
      bytes += (i ? ", " : "") + std::to_string(byte);
    }
    out << (r ? ",\n    " : "\n    ") << "{\"slot\": " << record.Slot + 1
        << ", \"character\": " << record.Character + 1
        << ", \"name\": " << JsonString(Caption(record.Character))
        << ", \"offset\": " << record.Base << ", \"values\": [" << values << "], \"bytes\": ["
        << bytes << "]}";
  }
  out << (records.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

int ShowCommand(const CommandLine& line, const CommandIo& io) {
  std::ostream& out = io.Out;
  const auto records = ChosenRecords(line);
  LoadedFile file = ReadFile(line.Files[0]);
  if (line.Json)
    PrintJson(file, records, out);
  else
    PrintTable(file, records, out);
  return ExitOk;
}

}  // namespace velstora::cli
