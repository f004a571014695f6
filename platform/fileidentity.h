#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velstora {

// What a file was when it was read: which inode the name led to, its size, its modification time
// and a hash of its bytes. Two identities are equal only when all of them are.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  std::uint64_t ContentHash = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the name leads to now (links followed); nullopt when it cannot be
// opened and read as a regular file.
std::optional<FileIdentity> IdentifyFile(const std::string& name);

// FNV-1a over the bytes: cheap, and enough to tell a rewritten save from the one that was read.
// A hash of several blocks passes the previous result as the seed of the next.
inline constexpr std::uint64_t HashSeed = 14695981039346656037ull;
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = HashSeed);

}  // namespace velstora
