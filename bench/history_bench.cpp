// What keeping a generation adds to a whole write: velstora-cli set on a real-sized save
// (340 KiB: read, checks, the generation, the backup, save with its read back), against the same
// with the history left out (SkipHistory), side by side in each round: one write of each, in turns
// which goes first, each timed on its own. Every write changes its save, so every keep stores a
// generation, and past the twentieth it prunes one too. Prints the ratio of the two.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// One save and its count of writes; Write() changes it once through velstora-cli set.
struct Save {
  explicit Save(const std::string& name) : name(name) {
    std::vector<unsigned char> bytes(Size);
    for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 >> 3);
    velstora::AtomicReplaceFile(name, bytes.data(), bytes.size());
  }
  bool Write(std::string& said) {
    // Another value each time, so that the file differs from every one kept.
    ++count;
    std::ostringstream out, err;
    const int rc =
        velstora::cli::RunCli({"set", name, "--slot", std::to_string(count / 256 % 10 + 1),
                               "--character", "1", "courage=" + std::to_string(count % 256)},
                              out, err);
    said = err.str();
    // Anything said beside the success is a copy that could not be made: no fair comparison.
    return rc == 0 && said == "データを書き換えました。\n";
  }
  std::string name;
  int count = 0;
};

void BM_SideBySide(benchmark::State& state) {
  Save kept(Shared().path + "/KOUKAI2-1.DAT");
  Save bare(Shared().path + "/KOUKAI2-0.DAT");
  using Clock = std::chrono::steady_clock;
  Clock::duration with{}, without{};
  bool kept_first = false;
  std::string said;
  for (auto _ : state) {
    kept_first = !kept_first;
    for (int turn = 0; turn < 2; ++turn) {
      const bool keep = (turn == 0) == kept_first;
      velstora::SkipHistory(!keep);
      const auto start = Clock::now();
      const bool ok = (keep ? kept : bare).Write(said);
      (keep ? with : without) += Clock::now() - start;
      if (!ok) state.SkipWithError(said.c_str());
    }
  }
  velstora::SkipHistory(false);
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  };
  state.counters["with_ms"] = ms(with);
  state.counters["without_ms"] = ms(without);
  state.counters["ratio"] =
      without.count() > 0 ? static_cast<double>(with.count()) / without.count() : 0;
}

BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

// Keeps the counters of the median of the repetitions (of the one run, without repetitions), to
// print the ratio at the end.
class CounterReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration ? !median : run.aggregate_name == "median") {
        counters = run.counters;
        median = run.run_type != Run::RT_Iteration;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  benchmark::UserCounters counters;
  bool median = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.counters.count("ratio") != 0)
    std::printf(
        "write of 340 KiB, with its generation / without: %.3f (%.3f ms / %.3f ms; goal: at most "
        "1.3)\n",
        static_cast<double>(reporter.counters["ratio"]),
        static_cast<double>(reporter.counters["with_ms"]),
        static_cast<double>(reporter.counters["without_ms"]));
  benchmark::Shutdown();
  return 0;
}
