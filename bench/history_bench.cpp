// What keeping a generation adds to a whole write: velstora-cli set on a real-sized save
// (340 KiB: read, checks, the generation, the backup, save with its read back), against the same
// with the history left out (SkipHistory). Every write changes the save, so every keep stores a
// generation, and past the twentieth it prunes one too. Prints the ratio of the two.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "cli/runcli.h"
#include "core/savesession.h"
#include "platform/fileops.h"

namespace {

constexpr std::size_t Size = 340 << 10;

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velstora-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

Folder& Shared() {
  static Folder folder;
  return folder;
}

// state.range(0): 1 keeps a generation before each write, 0 does not.
void BM_Write(benchmark::State& state) {
  const bool keep = state.range(0) == 1;
  const std::string save = Shared().path + "/KOUKAI2-" + std::to_string(keep) + ".DAT";
  std::vector<unsigned char> bytes(Size);
  for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 >> 3);
  velstora::AtomicReplaceFile(save, bytes.data(), bytes.size());
  velstora::SkipHistory(!keep);
  int count = 0;
  for (auto _ : state) {
    // Another value each time, so that the file differs from every one kept.
    const std::string value = std::to_string(++count % 256);
    std::ostringstream out, err;
    // Anything said beside the success is a copy that could not be made: no fair comparison.
    if (velstora::cli::RunCli({"set", save, "--slot", std::to_string(count / 256 % 10 + 1),
                               "--character", "1", "courage=" + value},
                              out, err) != 0 ||
        err.str() != "データを書き換えました。\n")
      state.SkipWithError(err.str().c_str());
  }
  velstora::SkipHistory(false);
}

BENCHMARK(BM_Write)
    ->ArgName("generation")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // The two in turns, so that a disk that is slower for a while weighs on both alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto with = reporter.times.find("BM_Write/generation:1/min_time:2.000/real_time");
  const auto without = reporter.times.find("BM_Write/generation:0/min_time:2.000/real_time");
  if (with != reporter.times.end() && without != reporter.times.end() && without->second > 0)
    std::printf("write of 340 KiB, with its generation / without: %.3f (goal: at most 1.5)\n",
                with->second / without->second);
  benchmark::Shutdown();
  return 0;
}
