// velstora-cli history of a history of 500 generations against one of 5000: the time per
// generation of the two, side by side. A listing that looked at the folder again for every
// generation would take ten times as long per generation for the larger; one pass takes the same.
// The generations are small files written straight into the history's folder (a real history
// of 5000 saves would take 1.5 GB), named as the history names them.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "cli/runcli.h"
#include "core/history.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t GenerationSize = 4096;

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A save with a history of count generations, in a folder of its own.
struct Histories {
  explicit Histories(int count) {
    std::string pattern = (fs::temp_directory_path() / "velstora-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    save = path + "/KOUKAI2.DAT";
    std::ofstream(save, std::ios::binary) << "not a save";
    // The first through the history itself, which makes and names the folder.
    std::vector<unsigned char> bytes(GenerationSize);
    const velstora::SaveHistory history(save);
    if (!history.Keep(bytes.data(), bytes.size(), {1700000000, 0}).Ok()) std::abort();
    fs::path folder;
    for (const auto& entry : fs::recursive_directory_iterator(path + "/data"))
      if (entry.path().filename() == "path.txt") folder = entry.path().parent_path();
    for (int number = 2; number <= count; ++number) {
      for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
      std::string digits = std::to_string(number);
      digits.insert(0, digits.size() < 6 ? 6 - digits.size() : 0, '0');
      const fs::path name =
          folder / (digits + "-" + Hex(velstora::HistoryHash(bytes.data(), bytes.size())) + ".gen");
      std::ofstream(name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
  }
  ~Histories() { fs::remove_all(path); }
  std::string path, save;
};

// state.range(0): how many generations the history holds.
void BM_History(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const Histories histories(count);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (velstora::cli::RunCli({"history", histories.save, "--json"}, out, err) != 0)
      state.SkipWithError(err.str().c_str());
  }
}

BENCHMARK(BM_History)
    ->ArgName("generations")
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto small = reporter.times.find("BM_History/generations:500/min_time:1.000/real_time");
  const auto large = reporter.times.find("BM_History/generations:5000/min_time:1.000/real_time");
  if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
    std::printf(
        "history of 5000 generations / 500, per generation: %.3f (goal: at most 1.5; %.1f ms for "
        "5000)\n",
        (large->second / 5000) / (small->second / 500), large->second * 1e3);
  benchmark::Shutdown();
  return 0;
}
