// A whole write through the save session, with every guarantee it gives (the lock, the check
// that the file is still the one read, the atomic replace that keeps the file's attributes, the
// read back, what the file now is), against the raw calls that give the same durability: write,
// fsync, rename, folder fsync of the same bytes into a buffer kept from one round to the next.
// At a real save's size (340 KiB) the write alone; at 64 MiB a read and a write each round. The
// backup is left out on both sides (it is one more durable copy, priced in its own row).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/benchfiles.h"
#include "bench/ratioreporter.h"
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

// state.range(0): the size; range(1): 1 when each round reads the file first.
void BM_Session(benchmark::State& state) {
  const int64_t size = state.range(0);
  const bool read = state.range(1) != 0;
  const std::string name = MakeFile(size, read ? "SESSION-READ.DAT" : "SESSION.DAT");
  TZebFileDump image;
  TZebBackUpFile backup;
  velstora::SaveSession session(image, backup);
  if (!session.Open(name).Ok()) state.SkipWithError("open failed");
  velstora::WriteConsent consent;
  consent.WithoutBackUp = state.range(2) == 0;
  uint8_t value = 0;
  for (auto _ : state) {
    if (read && !session.Open(name).Ok()) state.SkipWithError("open failed");
    image.WriteByte(++value, 0);
    const velstora::Outcome written = session.Write(consent);
    if (!written.Ok()) state.SkipWithError(written.Text.c_str());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Raw(benchmark::State& state) {
  const int64_t size = state.range(0);
  const bool read = state.range(1) != 0;
  const bool copy = state.range(2) != 0;
  const std::string name = MakeFile(size, read ? "RAW-READ.DAT" : "RAW.DAT");
  const std::string copy_name = ScratchFolder() + "/RAW.BAK";
  const auto bytes = static_cast<std::size_t>(size);
  std::unique_ptr<char[]> buffer(new char[bytes]);
  std::unique_ptr<char[]> old(new char[bytes]);
  {
    const int in = ::open(name.c_str(), O_RDONLY);
    ReadAll(in, buffer.get(), bytes, state);
    ::close(in);
  }
  for (auto _ : state) {
    if (read || copy) {
      const int in = ::open(name.c_str(), O_RDONLY);
      ReadAll(in, read ? buffer.get() : old.get(), bytes, state);
      ::close(in);
    }
    if (copy) WriteDurably(copy_name, read ? buffer.get() : old.get(), bytes, state);
    ++buffer[0];
    WriteDurably(name, buffer.get(), bytes, state);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// size, read first, with the backup.
#define VELSTORA_CASES                 \
  ArgNames({"size", "read", "backup"}) \
      ->Args({SaveSize, 0, 0})         \
      ->Args({SaveSize, 0, 1})         \
      ->Args({LargeSize, 1, 0})        \
      ->Unit(benchmark::kMillisecond)  \
      ->UseRealTime()                  \
      ->MinTime(2.0)

BENCHMARK(BM_Raw)->VELSTORA_CASES;
BENCHMARK(BM_Session)->VELSTORA_CASES;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Row {
    const char* args;
    const char* what;
    double goal;
  };
  const Row rows[] = {
      {"size:348160/read:0/backup:0", "340 KiB write", 1.10},
      {"size:348160/read:0/backup:1", "340 KiB write with its backup", 0},
      {"size:67108864/read:1/backup:0", "64 MiB read and write", 1.30},
  };
  for (const Row& row : rows) {
    const std::string tail = std::string("/") + row.args + "/min_time:2.000/real_time";
    const auto session = reporter.times.find("BM_Session" + tail);
    const auto raw = reporter.times.find("BM_Raw" + tail);
    if (session == reporter.times.end() || raw == reporter.times.end() || raw->second <= 0)
      continue;
    std::printf("%s, session / raw calls: %.3f (%.3f ms / %.3f ms)", row.what,
                session->second / raw->second, session->second * 1e3, raw->second * 1e3);
    if (row.goal > 0) std::printf(" (goal: at most %.2f)", row.goal);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
