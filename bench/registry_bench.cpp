// Reading the registry store at its largest (MaxRegistryFileSize, 4 MiB) against merely reading
// the same bytes: parsing the whole store (as a write does), parsing out one key (as a reader
// does), reading and parsing the file, and what RestorePlacement does (open the placement key,
// read its four values). Two layouts: many values in few keys, and one value per
// key. Prints each against the plain read; a restore should take a few milliseconds of parsing
// and a few tens at most in all.
//
// Then what closing a window asks of the store, against one rewrite of it (open the key, write
// one value: one read, parse and atomic write of the whole file): StorePlacement's four values
// written together, and the same four written one by one, each a rewrite of its own.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/exceptions.h"
#include "bench/ratioreporter.h"
#include "settings/regformat.h"
#include "settings/registry.h"
#include "settings/regstorefile.h"

namespace {

// A store in the form the program writes it, filled to just under the limit; the placement key
// last, so that a reader must go through the whole file.
std::string MakeStore(bool keyPerValue, std::size_t& keys, std::size_t& values) {
  std::string text = "REGEDIT4\n\n";
  const std::size_t perKey = keyPerValue ? 1 : 100;
  const std::size_t room = velstora::MaxRegistryFileSize - 256;
  char line[64];
  keys = values = 0;
  while (text.size() < room) {
    std::snprintf(line, sizeof line, "[HKEY_CURRENT_USER\\Software\\Fill\\%zx]\n", keys++);
    text += line;
    for (std::size_t i = 0; i < perKey && text.size() < room; ++i) {
      std::snprintf(line, sizeof line, "\"v%05zx\"=dword:%08zx\n", values & 0xfffff, values);
      text += line;
      ++values;
    }
    text += '\n';
  }
  text +=
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n\"Top\"=dword:00000141\n"
      "\"Left\"=dword:000001b6\n\"Width\"=dword:00000199\n\"Height\"=dword:00000152\n\n";
  ++keys;
  values += 4;
  return text;
}

struct Store {
  explicit Store(bool keyPerValue) {
    text = MakeStore(keyPerValue, keys, values);
    std::string pattern = std::filesystem::temp_directory_path() / "velstora-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::create_directory(folder + "/velstora");
    file = folder + "/velstora/registry.reg";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size())
      std::abort();
    std::fclose(out);
  }
  ~Store() { std::filesystem::remove_all(folder); }
  std::string text, folder, file;
  std::size_t keys = 0, values = 0;
};

Store& Shared(bool keyPerValue) {
  static Store many(false), one(true);
  return keyPerValue ? one : many;
}

void Describe(benchmark::State& state, const Store& store) {
  state.counters["keys"] = static_cast<double>(store.keys);
  state.counters["values"] = static_cast<double>(store.values);
  state.counters["MiB"] = static_cast<double>(store.text.size()) / (1 << 20);
  state.SetLabel(state.range(0) ? "one value per key" : "100 values per key");
}

void BM_ReadBytes(benchmark::State& state) {
  const Store& store = Shared(state.range(0) != 0);
  std::string text;
  for (auto _ : state) {
    const int fd = ::open(store.file.c_str(), O_RDONLY | O_CLOEXEC);
    text.resize(store.text.size() + 1);
    std::size_t got = 0;
    for (ssize_t n; (n = ::read(fd, text.data() + got, text.size() - got)) > 0;)
      got += static_cast<std::size_t>(n);
    ::close(fd);
    text.resize(got);
    benchmark::DoNotOptimize(text.data());
  }
  if (text != store.text) state.SkipWithError("read otherwise");
  Describe(state, store);
}

void BM_Parse(benchmark::State& state) {
  const Store& store = Shared(state.range(0) != 0);
  for (auto _ : state) {
    auto parsed = velstora::RegStore::Parse(store.text);
    benchmark::DoNotOptimize(parsed.Keys().data());
  }
  Describe(state, store);
}

// What a reader of one key parses: the placement key out of the whole text.
void BM_ParseKey(benchmark::State& state) {
  const Store& store = Shared(state.range(0) != 0);
  for (auto _ : state) {
    auto parsed = velstora::RegStore::ParseKey(
        store.text, "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1");
    if (parsed.Keys().size() != 1) state.SkipWithError("the placement key is not found");
    benchmark::DoNotOptimize(parsed.Keys().data());
  }
  Describe(state, store);
}

void BM_LoadStoreFile(benchmark::State& state) {
  const Store& store = Shared(state.range(0) != 0);
  for (auto _ : state) {
    auto loaded = velstora::LoadRegStoreFile(store.file);
    if (!loaded.Whole) state.SkipWithError("not read whole");
    benchmark::DoNotOptimize(loaded.Store.Keys().data());
  }
  Describe(state, store);
}

// What RestorePlacement asks of the registry.
void BM_RestoreLookups(benchmark::State& state) {
  const Store& store = Shared(state.range(0) != 0);
  setenv("XDG_CONFIG_HOME", store.folder.c_str(), 1);
  for (auto _ : state) {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    registry.OpenKey("SOFTWARE\\ZEB\\VELSTORA\\UNIT1", false);
    int sum = 0;
    try {
      for (const char* name : {"Top", "Left", "Width", "Height"}) sum += registry.ReadInteger(name);
    } catch (const standin::ERegistryException& error) {
      state.SkipWithError(error.what());
    }
    registry.CloseKey();
    benchmark::DoNotOptimize(sum);
  }
  Describe(state, store);
}

// The placement as it stands in the store, so that every write leaves the file as it was.
const std::pair<const char*, int32_t> Placement[] = {
    {"Top", 0x141}, {"Left", 0x1b6}, {"Width", 0x199}, {"Height", 0x152}};

enum class Close { OneValue, Together, OneByOne };

void BM_Close(benchmark::State& state, Close how) {
  const Store& store = Shared(state.range(0) != 0);
  setenv("XDG_CONFIG_HOME", store.folder.c_str(), 1);
  for (auto _ : state) {
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    try {
      if (!registry.OpenKey("SOFTWARE\\ZEB\\VELSTORA\\UNIT1", true))
        throw standin::ERegistryException("the placement key cannot be opened");
      switch (how) {
        case Close::OneValue:
          registry.WriteInteger(Placement[0].first, Placement[0].second);
          break;
        case Close::Together:
          registry.WriteIntegers({Placement[0], Placement[1], Placement[2], Placement[3]});
          break;
        case Close::OneByOne:
          for (const auto& [name, value] : Placement) registry.WriteInteger(name, value);
          break;
      }
    } catch (const standin::ERegistryException& error) {
      state.SkipWithError(error.what());
    }
    registry.CloseKey();
  }
  if (velstora::ReadRegStoreText(store.file).Text != store.text)
    state.SkipWithError("the writes changed the store");
  Describe(state, store);
}

BENCHMARK(BM_ReadBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStoreFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreLookups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each a few seconds: a rewrite syncs 4 MiB, whose time varies from one to the next.
BENCHMARK_CAPTURE(BM_Close, one_rewrite, Close::OneValue)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Close, together, Close::Together)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Close, one_by_one, Close::OneByOne)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velstora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* layout : {"0", "1"}) {
    const auto plain = reporter.times.find(std::string("BM_ReadBytes/") + layout + "/real_time");
    if (plain == reporter.times.end() || plain->second <= 0) continue;
    std::printf("%s:\n", layout[0] == '0' ? "100 values per key" : "one value per key");
    for (const char* name : {"BM_Parse", "BM_ParseKey", "BM_LoadStoreFile", "BM_RestoreLookups"}) {
      const auto it = reporter.times.find(std::string(name) + "/" + layout + "/real_time");
      if (it != reporter.times.end())
        std::printf("  %-18s %8.2f ms = %6.1f x reading the bytes (%.3f ms)\n", name,
                    it->second * 1e3, it->second / plain->second, plain->second * 1e3);
    }
  }
  std::printf("goal: parsing a few ms, a restore a few tens of ms at most\n");
  // Real time holds the syncs of the file, CPU time the parsing and writing out.
  for (const char* layout : {"0", "1"}) {
    const auto name = [layout](const char* how) {
      return std::string("BM_Close/") + how + "/" + layout + "/min_time:3.000/real_time";
    };
    const auto& real = reporter.times;
    const auto& cpu = reporter.cpu_times;
    if (!real.contains(name("one_rewrite")) || real.at(name("one_rewrite")) <= 0) continue;
    std::printf("closing, %s: one rewrite %.1f ms (CPU %.1f ms)\n",
                layout[0] == '0' ? "100 values per key" : "one value per key",
                real.at(name("one_rewrite")) * 1e3, cpu.at(name("one_rewrite")) * 1e3);
    for (const char* how : {"together", "one_by_one"}) {
      if (!real.contains(name(how))) continue;
      std::printf("  four values %-10s %7.1f ms = %5.2f x one rewrite; CPU %7.1f ms = %5.2f x\n",
                  how, real.at(name(how)) * 1e3, real.at(name(how)) / real.at(name("one_rewrite")),
                  cpu.at(name(how)) * 1e3, cpu.at(name(how)) / cpu.at(name("one_rewrite")));
    }
  }
  std::printf("goal: four values together cost one rewrite (<= 1.10 x)\n");
  benchmark::Shutdown();
  return 0;
}
