// Loading and saving a 64 MiB file through TZebFileDump against the same work done with plain
// read/write/fsync/rename calls, with the same durability (file and folder synced). Prints the
// ratio of the two; the component should cost at most a quarter more.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/benchfiles.h"
#include "bench/ratioreporter.h"
#include "components/zebfileio.h"

namespace {

// In bytes, 64 << 20 is 67,108,864, which still fits the int the shift is computed in.
constexpr std::size_t Size = 64 << 20;

// The 64 MiB file, made once in the scratch folder.
const std::string& SharedFile() {
  // Built on the first call only. Both benchmarks call this ahead of their timed loops, so making
  // the file is never counted, and both work on the same file.
  static const std::string file = [] {
    const std::string name = velstora::bench::ScratchFolder() + "/KOUKAI2.DAT";
    std::unique_ptr<char[]> bytes(new char[Size]);
    // The product is taken before the shift and the cast keeps the low byte: i = 100 gives 13100
    // >> 3 = 1637, stored as 101.
    for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<char>(i * 131 >> 3);
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.get(), 1, Size, out) != Size) std::abort();
    std::fclose(out);
    return name;
  }();
  return file;
}

void BM_ZebFileDump(benchmark::State& state) {
  TZebFileDump dump;
  dump.FileName = SharedFile();
  for (auto _ : state) {
    // A failed Load skips the Save, so ErrMsg is read straight after the call that failed.
    if (!dump.Load() || !dump.Save()) state.SkipWithError(dump.ErrMsg.c_str());
  }
  // Each pass moves the file twice, once in and once out: 128 MiB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size * 2));
}

using velstora::bench::Check;

void BM_PlainCalls(benchmark::State& state) {
  const std::string& name = SharedFile();
  for (auto _ : state) {
    const int in = ::open(name.c_str(), O_RDONLY);
    struct stat st {};
    Check(in >= 0 && ::fstat(in, &st) == 0, state);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> bytes(new char[size]);
    // One read may deliver less than asked, so the loop goes on from done; stopping at zero or an
    // error keeps it from spinning forever.
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::read(in, bytes.get() + done, size - done);
      Check(n > 0, state);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(in);

    // The same bytes go back under the same name, so every pass reads a file of the same size and
    // content.
    velstora::bench::WriteDurably(name, bytes.get(), size, state);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size * 2));
}

// Waiting on the disk in fsync uses hardly any CPU time, so wall-clock time is what gets compared.
BENCHMARK(BM_ZebFileDump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlainCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These keys must spell out the registration's settings: a changed MinTime or a dropped
  // UseRealTime alters the name, the lookup fails and no ratio is printed.
  const auto component = reporter.times.find("BM_ZebFileDump/min_time:3.000/real_time");
  const auto plain = reporter.times.find("BM_PlainCalls/min_time:3.000/real_time");
  if (component != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
    std::printf("TZebFileDump / plain calls: %.3f (goal: at most 1.25)\n",
                component->second / plain->second);
  benchmark::Shutdown();
  return 0;
}
