// Loading and saving a 64 MiB file through TZebFileDump against the same work done with plain
// read/write/fsync/rename calls, with the same durability (file and folder synced). Prints the
// ratio of the two; the component should cost at most a quarter more.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/ratioreporter.h"
#include "components/zebfileio.h"

namespace {

constexpr std::size_t Size = 64 << 20;

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velstora-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    file = path + "/KOUKAI2.DAT";
    std::unique_ptr<char[]> bytes(new char[Size]);
    for (std::size_t i = 0; i < Size; ++i) bytes[i] = static_cast<char>(i * 131 >> 3);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.get(), 1, Size, out) != Size) std::abort();
    std::fclose(out);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path, file;
};

Folder& Shared() {
  static Folder folder;
  return folder;
}

void BM_ZebFileDump(benchmark::State& state) {
  TZebFileDump dump;
  dump.FileName = Shared().file;
  for (auto _ : state) {
    if (!dump.Load() || !dump.Save()) state.SkipWithError(dump.ErrMsg.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size * 2));
}

void Check(bool ok, benchmark::State& state) {
  if (!ok) state.SkipWithError("plain file call failed");
}

void BM_PlainCalls(benchmark::State& state) {
  const std::string& name = Shared().file;
  const std::string temp = name + ".tmp";
  for (auto _ : state) {
    const int in = ::open(name.c_str(), O_RDONLY);
    struct stat st {};
    Check(in >= 0 && ::fstat(in, &st) == 0, state);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> bytes(new char[size]);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::read(in, bytes.get() + done, size - done);
      Check(n > 0, state);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(in);

    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(out, bytes.get() + done, size - done);
      Check(n > 0, state);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    Check(::fsync(out) == 0 && ::close(out) == 0, state);
    Check(::rename(temp.c_str(), name.c_str()) == 0, state);
    const int dir = ::open(Shared().path.c_str(), O_RDONLY | O_DIRECTORY);
    Check(::fsync(dir) == 0, state);
    ::close(dir);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size * 2));
}

BENCHMARK(BM_ZebFileDump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlainCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto component = reporter.times.find("BM_ZebFileDump/min_time:3.000/real_time");
  const auto plain = reporter.times.find("BM_PlainCalls/min_time:3.000/real_time");
  if (component != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
    std::printf("TZebFileDump / plain calls: %.3f (goal: at most 1.25)\n",
                component->second / plain->second);
  benchmark::Shutdown();
  return 0;
}
