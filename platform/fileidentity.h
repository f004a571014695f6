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

// The identity of the file the name leads to, without reading it: ContentHash is left 0 for the
// caller to fill from bytes it holds. nullopt as IdentifyFile.
std::optional<FileIdentity> StatFile(const std::string& name);

// A 64-bit hash of bytes fed in pieces of any size; the pieces do not change the value. Four
// lanes over 32-byte stripes keep up with memory, so that a whole save costs little to check.
// Enough to tell a rewritten save from the one that was read; no defence against a forger.
class ContentHasher {
 public:
  ContentHasher();
  void Add(const void* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  void Stripe(const unsigned char* stripe);

  std::uint64_t FLanes[4];
  unsigned char FPending[32];
  std::size_t FPendingSize = 0;
  std::uint64_t FTotal = 0;
};

std::uint64_t HashBytes(const void* data, std::size_t size);

}  // namespace velstora
