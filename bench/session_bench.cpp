// A whole write through the save session, with every guarantee it gives (the lock, the check
// that the file is still the one read, the atomic replace that keeps the file's attributes, the
// read back, what the file now is), against the raw calls that give the same durability: write,
// fsync, rename, folder fsync of the same bytes into a buffer kept from one round to the next.
// At a real save's size (340 KiB) the write alone; at 64 MiB a read and a write each round. The
// backup is left out on both sides (it is one more durable copy, priced in its own row), and so is
// the history's generation (history_bench prices it).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchfiles.h"
#include "core/savesession.h"

namespace {

using velstora::bench::ReadAll;
using velstora::bench::ScratchFolder;
using velstora::bench::WriteDurably;

constexpr int64_t SaveSize = 340 << 10;
constexpr int64_t LargeSize = 64 << 20;

std::string MakeFile(int64_t size, const char* name) {
  const std::string file = ScratchFolder() + "/" + name;
  std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(size)]);
  for (int64_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 >> 3);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.get(), 1, size, out) != static_cast<std::size_t>(size))
    std::abort();
  std::fclose(out);
  return file;
}

// One round: the raw calls and the session, one after the other (in turns which goes first, so
// that neither always finds the other's traces in the page cache or the inode table), each timed
// on its own. state.range(0): the size; range(1): 1 when each round reads the file first;
// range(2): 1 with the backup (a durable copy of the file as it was, on both sides).
void BM_SideBySide(benchmark::State& state) {
  const int64_t size = state.range(0);
  const bool read = state.range(1) != 0;
  const bool backed_up = state.range(2) != 0;
  const auto bytes = static_cast<std::size_t>(size);

  const std::string raw_name = MakeFile(size, "RAW.DAT");
  const std::string raw_copy = ScratchFolder() + "/RAW.BAK";
  std::unique_ptr<char[]> buffer(new char[bytes]);
  std::unique_ptr<char[]> old(new char[bytes]);
  {
    const int in = ::open(raw_name.c_str(), O_RDONLY);
    ReadAll(in, buffer.get(), bytes, state);
    ::close(in);
  }
  const auto raw_round = [&] {
    if (read || backed_up) {
      const int in = ::open(raw_name.c_str(), O_RDONLY);
      ReadAll(in, read ? buffer.get() : old.get(), bytes, state);
      ::close(in);
    }
    if (backed_up) WriteDurably(raw_copy, read ? buffer.get() : old.get(), bytes, state);
    ++buffer[0];
    WriteDurably(raw_name, buffer.get(), bytes, state);
  };

  const std::string name = MakeFile(size, "KOUKAI2.DAT");
  TZebFileDump image;
  velstora::SaveSession session(image);
  if (!session.Open(name).Ok()) state.SkipWithError("open failed");
  velstora::WriteConsent consent;
  consent.WithoutBackUp = !backed_up;
  uint8_t value = 0;
  const auto session_round = [&] {
    if (read && !session.Open(name).Ok()) state.SkipWithError("open failed");
    image.WriteByte(++value, 0);
    const velstora::Outcome written = session.Write(consent);
    if (!written.Ok()) state.SkipWithError(written.Text.c_str());
  };

  using Clock = std::chrono::steady_clock;
  Clock::duration raw{}, ours{};
  bool ours_first = false;
  for (auto _ : state) {
    ours_first = !ours_first;
    for (int turn = 0; turn < 2; ++turn) {
      const bool now_ours = (turn == 0) == ours_first;
      const auto start = Clock::now();
      now_ours ? session_round() : raw_round();
      (now_ours ? ours : raw) += Clock::now() - start;
    }
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  };
  state.counters["raw_ms"] = ms(raw);
  state.counters["session_ms"] = ms(ours);
  state.counters["ratio"] = raw.count() > 0 ? static_cast<double>(ours.count()) / raw.count() : 0;
  state.SetBytesProcessed(state.iterations() * size * 2);
}

BENCHMARK(BM_SideBySide)
    ->ArgNames({"size", "read", "backup"})
    ->Args({SaveSize, 0, 0})
    ->Args({SaveSize, 0, 1})
    ->Args({LargeSize, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// Keeps each run's counters, to print the ratios at the end.
class CounterReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) counters[run.benchmark_name()] = run.counters;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, benchmark::UserCounters> counters;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::SkipHistory(true);
  CounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Row {
    const char* args;
    const char* what;
    double goal;
  };
  const Row rows[] = {
      {"size:348160/read:0/backup:0", "340 KiB write", 1.05},
      {"size:348160/read:0/backup:1", "340 KiB write with its backup", 0},
      {"size:67108864/read:1/backup:0", "64 MiB read and write", 1.30},
  };
  for (const Row& row : rows) {
    const auto it = reporter.counters.find(std::string("BM_SideBySide/") + row.args +
                                           "/min_time:3.000/real_time");
    if (it == reporter.counters.end()) continue;
    std::printf("%s, session / raw calls: %.3f (%.3f ms / %.3f ms)", row.what,
                static_cast<double>(it->second["ratio"]),
                static_cast<double>(it->second["session_ms"]),
                static_cast<double>(it->second["raw_ms"]));
    if (row.goal > 0) std::printf(" (goal: at most %.2f)", row.goal);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
