#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "components/zebfileio.h"
#include "core/charsheet.h"
#include "core/savelayout.h"
#include "tests/support/tempdir.h"

// Leaving one record for the next, as a tab or slot change does: the shown record's nine texts
// are stored, then the next record's nine bytes are shown. The second benchmark moves the same
// bytes without any text, so the ratio of the two is the cost of the conversions.

namespace velstora {
namespace {

constexpr std::size_t SaveSize = 340 * 1024;
constexpr int32_t Records = CharacterCount * SlotCount;

struct LoadedImage {
  LoadedImage() {
    image.FileName = dir / "KOUKAI2.DAT";
    velstora::testing::WriteBytes(image.FileName, velstora::testing::PatternBytes(SaveSize));
    if (!image.Load()) std::abort();
  }
  velstora::testing::TempDir dir;
  TZebFileDump image;
};

void BM_RecordSwitch(benchmark::State& state) {
  LoadedImage loaded;
  SheetTexts texts;
  ShowRecord(loaded.image, 0, 0, texts);
  int32_t shown = 0;
  for (auto _ : state) {
    StoreRecord(loaded.image, shown % CharacterCount, shown / CharacterCount, texts);
    shown = (shown + 1) % Records;
    ShowRecord(loaded.image, shown % CharacterCount, shown / CharacterCount, texts);
    benchmark::DoNotOptimize(texts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSwitch);

void BM_RecordSwitchBytesOnly(benchmark::State& state) {
  LoadedImage loaded;
  TZebFileDump& image = loaded.image;
  int8_t bytes[9] = {};
  int32_t shown = 0;
  for (auto _ : state) {
    image.Offset = *RecordBase(shown % CharacterCount, shown / CharacterCount);
    for (std::size_t f = 0; f < SheetFields.size(); ++f) {
      image.WriteByte(static_cast<uint8_t>(bytes[f]), SheetFields[f].AttributeIndex);
    }
    shown = (shown + 1) % Records;
    image.Offset = *RecordBase(shown % CharacterCount, shown / CharacterCount);
    for (std::size_t f = 0; f < SheetFields.size(); ++f) {
      bytes[f] = image.ReadByte(SheetFields[f].AttributeIndex);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSwitchBytesOnly);

}  // namespace
}  // namespace velstora

BENCHMARK_MAIN();
