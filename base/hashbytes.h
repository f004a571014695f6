#pragma once

#include <cstddef>
#include <cstdint>

namespace velstora {

// A 64-bit hash of bytes fed in pieces of any size; the pieces do not change the value. Four
// lanes over 64-byte stripes, one multiplication for every 16 bytes, keep up with memory, so that
// a whole save costs little to check. Enough to tell a rewritten save from the one that was read;
// no defence against a forger.
class ContentHasher {
 public:
  ContentHasher();
  void Add(const void* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  void Stripe(const unsigned char* stripe);

  std::uint64_t FLanes[4];
  unsigned char FPending[64];
  std::size_t FPendingSize = 0;
  std::uint64_t FTotal = 0;
};

std::uint64_t HashBytes(const void* data, std::size_t size);

}  // namespace velstora
