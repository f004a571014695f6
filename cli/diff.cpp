/*
 * Compares two saves, each a file or a kept generation, and reports the attributes that changed
 * and how much else differs. Both are read before anything is printed, so a failed read leaves no
 * partial output. One Comparison feeds both forms: as text, table and summary go to Out; as JSON,
 * Out gets the document alone and the summary goes to Err, so that Out can still be parsed.
 */
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/sysutils.h"
#include "cli/commands.h"
#include "cli/compare.h"
#include "cli/generation.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/table.h"
#include "core/savelayout.h"

namespace velstora::cli {
namespace {

// The character counts from 0 and is not checked, so it must come from a Comparison.
const char* Caption(int32_t character) {
  return CharacterCaptions[static_cast<std::size_t>(character)];
}

// Slots are counted from 0 inside and shown from 1. With no changes not even the headings are
// printed.
void PrintTable(const Comparison& comparison, std::ostream& out) {
  if (comparison.Changes.empty()) return;
  TextTable table({{SlotHeading, Align::Right},
                   {CharacterHeading, Align::Left},
                   {FieldHeading, Align::Left},
                   {OldHeading, Align::Right},
                   {NewHeading, Align::Right}});
  for (const auto& change : comparison.Changes)
    table.AddRow({standin::IntToStr(change.Slot + 1), Caption(change.Character),
                  SheetFields[change.Field].Caption, standin::IntToStr(change.Old),
                  standin::IntToStr(change.New)});
  table.Print(out);
}

// The differing attributes, and what the text form says below them: the other bytes that
// differ and both sizes.
void PrintJson(const Comparison& comparison, std::size_t oldSize, std::size_t newSize,
               std::ostream& out) {
  out << "{\"changes\": [";
  for (std::size_t i = 0; i < comparison.Changes.size(); ++i) {
    const auto& change = comparison.Changes[i];
    // The comma goes before each entry but the first, so none trails. int{} is needed because a
    // stream writes an int8_t as a character: 65 would come out as "A".
    out << (i ? ",\n  " : "\n  ") << "{\"slot\": " << change.Slot + 1
        << ", \"character\": " << change.Character + 1
        << ", \"field\": " << JsonString(SheetFields[change.Field].Key)
        << ", \"old\": " << int{change.Old} << ", \"new\": " << int{change.New} << '}';
  }
  out << (comparison.Changes.empty() ? "]" : "\n]")
      << ", \"other_bytes\": " << comparison.OtherBytes << ", \"old_size\": " << oldSize
      << ", \"new_size\": " << newSize << "}\n";
}

// The bytes outside the attributes, and how the sizes differ.
void PrintSummary(const Comparison& comparison, std::size_t oldSize, std::size_t newSize,
                  std::ostream& out) {
  // Returning here cannot hide a size difference, since the gap is counted in OtherBytes.
  if (comparison.OtherBytes == 0) return;
  out << SubstituteArg(OtherBytesText, std::to_string(comparison.OtherBytes)) << '\n';
  if (oldSize == newSize) return;
  const bool longer = newSize > oldSize;
  // Sizes are unsigned, so the smaller is taken from the larger; 90 - 100 would wrap to a huge
  // number.
  const std::size_t gap = longer ? newSize - oldSize : oldSize - newSize;
  const std::string sizes = SubstituteArg(
      SubstituteArg(longer ? SizeLongerText : SizeShorterText, std::to_string(oldSize)),
      std::to_string(newSize));
  out << SubstituteArg(sizes, std::to_string(gap)) << '\n';
}

}  // namespace

int DiffCommand(const CommandLine& line, const CommandIo& io) {
  std::ostream& out = io.Out;
  std::ostream& err = io.Err;
  const SaveBytes before = ReadSaveOrGeneration(line.Files[0]);
  const SaveBytes after = ReadSaveOrGeneration(line.Files[1]);
  const Comparison comparison = Compare(before.Bytes, after.Bytes);
  if (line.Json) {
    PrintJson(comparison, before.Bytes.size(), after.Bytes.size(), out);
    // The summary stays a remark beside it too, as it was before the document carried it.
    PrintSummary(comparison, before.Bytes.size(), after.Bytes.size(), err);
  } else {
    PrintTable(comparison, out);
    PrintSummary(comparison, before.Bytes.size(), after.Bytes.size(), out);
  }
  // Only attribute changes give ExitDiffer; saves that differ just in other bytes still end with
  // ExitOk.
  return comparison.Changes.empty() ? ExitOk : ExitDiffer;
}

}  // namespace velstora::cli
