#pragma once

// What the file benchmarks share: a scratch folder for the whole run, and the raw calls that a
// durable replace of a file comes down to, to set our own write against.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velstora::bench {

// A fresh folder under the system's temporary folder, removed at the end of the run.
inline const std::string& ScratchFolder() {
  struct Folder {
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "velstora-bench-XXXXXX");
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
  };
  static Folder folder;
  return folder.path;
}

inline void Check(bool ok, benchmark::State& state) {
  if (!ok) state.SkipWithError("plain file call failed");
}

inline void ReadAll(int fd, char* into, std::size_t size, benchmark::State& state) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::read(fd, into + done, size - done);
    Check(n > 0, state);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// write, fsync, rename, folder fsync: the least that puts bytes durably in a file's place.
inline void WriteDurably(const std::string& name, const char* bytes, std::size_t size,
                         benchmark::State& state) {
  const std::string temp = name + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(out, bytes + done, size - done);
    Check(n > 0, state);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  Check(::fsync(out) == 0 && ::close(out) == 0, state);
  Check(::rename(temp.c_str(), name.c_str()) == 0, state);
  const int dir = ::open(ScratchFolder().c_str(), O_RDONLY | O_DIRECTORY);
  Check(::fsync(dir) == 0, state);
  ::close(dir);
}

}  // namespace velstora::bench
