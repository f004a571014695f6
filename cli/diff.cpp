#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/savefile.h"
#include "cli/table.h"
#include "core/savelayout.h"
#include "platform/sysutils.h"

namespace velstora::cli {
namespace {

struct Change {
  int32_t Slot;
  int32_t Character;
  std::size_t Field;
  int8_t Old;
  int8_t New;
};

struct Comparison {
  std::vector<Change> Changes;
  std::size_t OtherBytes = 0;  // differing bytes outside the attributes, the size gap included
};

Comparison Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Comparison result;
  std::vector<bool> attribute(std::max(a.size(), b.size()), false);
  // Both files are saves, so every attribute byte lies inside both.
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
  result.OtherBytes += std::max(a.size(), b.size()) - common;
  return result;
}

const char* Caption(int32_t character) {
  return CharacterCaptions[static_cast<std::size_t>(character)];
}

void PrintTable(const Comparison& comparison, std::ostream& out) {
  if (comparison.Changes.empty()) return;
  TextTable table({{"セーブ番号", Align::Right},
                   {"キャラクター", Align::Left},
                   {"項目", Align::Left},
                   {"変更前", Align::Right},
                   {"変更後", Align::Right}});
  for (const auto& change : comparison.Changes)
    table.AddRow({IntToStr(change.Slot + 1), Caption(change.Character),
                  SheetFields[change.Field].Caption, IntToStr(change.Old), IntToStr(change.New)});
  table.Print(out);
}

void PrintJson(const Comparison& comparison, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < comparison.Changes.size(); ++i) {
    const auto& change = comparison.Changes[i];
    out << (i ? ",\n  " : "\n  ") << "{\"slot\": " << change.Slot + 1
        << ", \"character\": " << change.Character + 1
        << ", \"field\": " << JsonString(SheetFields[change.Field].Key)
        << ", \"old\": " << int{change.Old} << ", \"new\": " << int{change.New} << '}';
  }
  out << (comparison.Changes.empty() ? "]\n" : "\n]\n");
}

// The bytes outside the attributes, and how the sizes differ.
void PrintSummary(const Comparison& comparison, std::size_t oldSize, std::size_t newSize,
                  std::ostream& out) {
  if (comparison.OtherBytes == 0) return;
  out << SubstituteArg(OtherBytesText, std::to_string(comparison.OtherBytes)) << '\n';
  if (oldSize == newSize) return;
  const bool longer = newSize > oldSize;
  const std::size_t gap = longer ? newSize - oldSize : oldSize - newSize;
  out << SubstituteArg(SizeDiffersText, std::to_string(oldSize) + " → " + std::to_string(newSize) +
                                            " バイト（新しい方が " + std::to_string(gap) +
                                            (longer ? " バイト長い）" : " バイト短い）"))
      << '\n';
}

}  // namespace

int DiffCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const LoadedFile before = ReadFile(line.Files[0]);
  const LoadedFile after = ReadFile(line.Files[1]);
  const Comparison comparison = Compare(before.Bytes, after.Bytes);
  if (line.Json) {
    PrintJson(comparison, out);
    // Standard output stays one JSON array; the summary is a remark beside it.
    PrintSummary(comparison, before.Bytes.size(), after.Bytes.size(), err);
  } else {
    PrintTable(comparison, out);
    PrintSummary(comparison, before.Bytes.size(), after.Bytes.size(), out);
  }
  return comparison.Changes.empty() ? ExitOk : ExitDiffer;
}

}  // namespace velstora::cli
