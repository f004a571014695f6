#include "base/hashbytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velstora {
namespace {

// The multiply-and-fold of two words (the high and low halves of their 128-bit product, folded):
// one multiplication mixes 16 bytes, so that hashing keeps up with memory.
constexpr std::uint64_t K0 = 0xa0761d6478bd642full;
constexpr std::uint64_t K1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t K2 = 0x8ebc6af09c88c6e3ull;
constexpr std::uint64_t K3 = 0x589965cc75374cc3ull;

__extension__ typedef unsigned __int128 Wide;  // g++ and MinGW's: the full product of two words

std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// One lane takes 16 bytes into its state.
std::uint64_t Mix(std::uint64_t lane, const unsigned char* p) {
  return Fold(Load64(p) ^ K1, Load64(p + 8) ^ lane);
}

}  // namespace

ContentHasher::ContentHasher() : FLanes{K0, K1, K2, K3} {}

void ContentHasher::Stripe(const unsigned char* stripe) {
  for (int i = 0; i < 4; ++i) FLanes[i] = Mix(FLanes[i], stripe + 16 * i);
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
  for (; size >= sizeof FPending; p += sizeof FPending, size -= sizeof FPending) {
    a = Mix(a, p);
    b = Mix(b, p + 16);
    c = Mix(c, p + 32);
    d = Mix(d, p + 48);
  }
  FLanes[0] = a, FLanes[1] = b, FLanes[2] = c, FLanes[3] = d;
  std::memcpy(FPending, p, size);
  FPendingSize = size;
}

std::uint64_t ContentHasher::Value() const {
  // What is left, padded with zeros, then the length: a shorter input never equals a longer one.
  unsigned char last[sizeof FPending] = {};
  std::memcpy(last, FPending, FPendingSize);
  std::uint64_t hash = Fold(FLanes[0] ^ K2, FLanes[1] ^ K3) ^ Fold(FLanes[2] ^ K1, FLanes[3] ^ K0);
  for (std::size_t at = 0; at < FPendingSize; at += 16) hash = Mix(hash, last + at);
  return Fold(hash ^ K1, FTotal ^ K0);
}

std::uint64_t HashBytes(const void* data, std::size_t size) {
  ContentHasher hasher;
  hasher.Add(data, size);
  return hasher.Value();
}

}  // namespace velstora
