// What reading a save back costs: TZebFileDump::Save of a real-sized save (340 KiB) and of a
// 64 MiB file, with the read back that checks the file before success is reported and without
// it. Prints the ratio of the two for each size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/benchfiles.h"
#include "bench/ratioreporter.h"
#include "components/zebfileio.h"
#include "platform/fileops_testhelper.h"

namespace {

// state.range(0): the size in bytes; state.range(1): 1 with the read back, 0 without.
void BM_Save(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  TZebFileDump dump;
  for (int32_t i = 0; i < size; ++i) dump.WriteByte(static_cast<uint8_t>(i * 131 >> 3), i);
  dump.FileName = velstora::bench::ScratchFolder() + "/KOUKAI2-" + std::to_string(size) + ".DAT";
  velstora::SkipReadBack(state.range(1) == 0);
  for (auto _ : state)
    if (!dump.Save()) state.SkipWithError(dump.ErrMsg.c_str());
  velstora::SkipReadBack(false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

BENCHMARK(BM_Save)
    ->ArgNames({"size", "readback"})
    ->Args({340 << 10, 0})
    ->Args({340 << 10, 1})
    ->Args({64 << 20, 0})
    ->Args({64 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* size : {"348160", "67108864"}) {
    const std::string base = std::string("BM_Save/size:") + size + "/readback:";
    const auto with = reporter.times.find(base + "1/min_time:2.000/real_time");
    const auto without = reporter.times.find(base + "0/min_time:2.000/real_time");
    if (with != reporter.times.end() && without != reporter.times.end() && without->second > 0)
      std::printf("save of %s bytes, with read back / without: %.3f (%.3f ms more)\n", size,
                  with->second / without->second, (with->second - without->second) * 1e3);
  }
  benchmark::Shutdown();
  return 0;
}
