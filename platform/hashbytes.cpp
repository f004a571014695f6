/*
 * Mixes the bytes in order, wrapping at 64 bits; a result passed as the next seed continues the
 * same hash.
 */
#include "platform/fileidentity.h"

namespace velstora {

std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
  std::uint64_t hash = seed;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace velstora
