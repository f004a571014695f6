/*
 * Builds a file's identity from its status and, when asked, a 64-bit hash of its bytes. Both ways
 * in open the name through OpenRegular, which takes the status from the descriptor, and turn it
 * into a FileIdentity with FromStat. IdentifyFile then also reads the file in blocks through a
 * ContentHasher, whose lanes and total carry over from one Add to the next until Value mixes them
 * into the result.
 */
#include "platform/fileidentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/fd.h"

namespace velstora {
namespace {

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5ull;

// r must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int r) {
  return (x << r) | (x >> (64 - r));
}

// memcpy allows any alignment, and the swap makes the bytes count as little-endian on every
// machine, so the hash does not depend on the host.
std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
  return Rotl(lane + input * P2, 31) * P1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * P1 + P4;
}

// Opens name as a regular file for reading, with its status; an invalid descriptor otherwise.
// O_NONBLOCK: a FIFO swapped in at the name must not hang the caller.
UniqueFd OpenRegular(const std::string& name, struct stat& st) {
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  // Asking the descriptor rather than the name ties the status to the very file that is read, even
  // if the name is changed meanwhile.
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) file.Reset();
  return file;
}

// ContentHash stays 0 here; IdentifyFile sets it after reading.
FileIdentity FromStat(const struct stat& st) {
  FileIdentity id;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.Size = st.st_size;
  id.ModifiedSeconds = st.st_mtim.tv_sec;
  id.ModifiedNanoseconds = st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

// 0 - P1 wraps modulo 2^64, as all the hash arithmetic does by design.
ContentHasher::ContentHasher() : FLanes{P1 + P2, P2, 0, 0 - P1} {}

void ContentHasher::Stripe(const unsigned char* stripe) {
  for (int i = 0; i < 4; ++i) FLanes[i] = Round(FLanes[i], Load64(stripe + 8 * i));
}

void ContentHasher::Add(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  FTotal += size;
  if (FPendingSize > 0) {
    const std::size_t take = std::min(size, sizeof FPending - FPendingSize);
    std::memcpy(FPending + FPendingSize, p, take);
    FPendingSize += take;
    p += take;
    size -= take;
    if (FPendingSize < sizeof FPending) return;
    Stripe(FPending);
    FPendingSize = 0;
  }
  // The four lanes side by side, so that the multiplications overlap.
  std::uint64_t a = FLanes[0], b = FLanes[1], c = FLanes[2], d = FLanes[3];
  // Each turn gives every lane 8 bytes. With 70 bytes left, two turns take 64 and 6 remain.
  for (; size >= 32; p += 32, size -= 32) {
    a = Round(a, Load64(p));
    b = Round(b, Load64(p + 8));
    c = Round(c, Load64(p + 16));
    d = Round(d, Load64(p + 24));
  }
  FLanes[0] = a, FLanes[1] = b, FLanes[2] = c, FLanes[3] = d;
  // The rest is copied because the caller may reuse its buffer, as IdentifyFile does with its
  // block.
  std::memcpy(FPending, p, size);
  FPendingSize = size;
}

// Works on a local hash and leaves the members as they are.
std::uint64_t ContentHasher::Value() const {
  std::uint64_t hash;
  if (FTotal >= 32) {
    // Different rotations make it matter which lane holds which value.
    hash = Rotl(FLanes[0], 1) + Rotl(FLanes[1], 7) + Rotl(FLanes[2], 12) + Rotl(FLanes[3], 18);
    for (const std::uint64_t lane : FLanes) hash = Merge(hash, lane);
  } else {
    hash = P5;
  }
  hash += FTotal;
  const unsigned char* p = FPending;
  std::size_t left = FPendingSize;
  // Eights first, then at most one four, then single bytes: 15 bytes go as 8, 4 and three ones.
  for (; left >= 8; p += 8, left -= 8) hash = Rotl(hash ^ Round(0, Load64(p)), 27) * P1 + P4;
  if (left >= 4) {
    hash = Rotl(hash ^ (std::uint64_t{Load32(p)} * P1), 23) * P2 + P3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) hash = Rotl(hash ^ (*p * P5), 11) * P1;
  // Multiplication carries only upwards, so the shifts bring the high bits back down into the low
  // ones.
  hash ^= hash >> 33;
  hash *= P2;
  hash ^= hash >> 29;
  hash *= P3;
  hash ^= hash >> 32;
  return hash;
}

std::uint64_t HashBytes(const void* data, std::size_t size) {
  ContentHasher hasher;
  hasher.Add(data, size);
  return hasher.Value();
}

std::optional<FileIdentity> IdentifyFile(const std::string& name) {
  struct stat st {};
  const UniqueFd file = OpenRegular(name, st);
  if (!file.Valid()) return std::nullopt;

  // One block for the life of the thread: a check before every write should not allocate.
  constexpr std::size_t BlockSize = 256 << 10;
  thread_local const std::unique_ptr<unsigned char[]> block(new unsigned char[BlockSize]);
  ContentHasher hasher;
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), block.get(), BlockSize);
    if (got < 0 && errno == EINTR) continue;
    // A failed read yields no identity, rather than the hash of a part.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    hasher.Add(block.get(), static_cast<std::size_t>(got));
    total += got;
  }

  FileIdentity id = FromStat(st);
  // The bytes counted replace the size from fstat, so that Size and ContentHash describe the same
  // bytes even if the file grew or shrank in between.
  id.Size = total;
  id.ContentHash = hasher.Value();
  return id;
}

std::optional<FileIdentity> StatFile(const std::string& name) {
  struct stat st {};
  // The temporary descriptor closes at the end of this condition; st keeps what FromStat needs.
  if (!OpenRegular(name, st).Valid()) return std::nullopt;
  return FromStat(st);
}

}  // namespace velstora
