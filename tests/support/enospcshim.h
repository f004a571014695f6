#pragma once

#include <dlfcn.h>

#include <cstdint>

namespace velstora::testing {

// The controls of the preloaded full-disk shim (tests/durability/enospc_shim.cpp); null when it
// is not preloaded.
using ArmFn = void (*)(int64_t, int64_t, bool);

inline ArmFn Shim() {
  return reinterpret_cast<ArmFn>(dlsym(RTLD_DEFAULT, "velstora_shim_arm"));
}

// While alive, writes take left bytes more (-1: any number), at most chunk a call (0: any), and
// syncs fail when told.
class Armed {
 public:
  Armed(int64_t left, int64_t chunk, bool fsync_fails) { Shim()(left, chunk, fsync_fails); }
  ~Armed() { Shim()(-1, 0, false); }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};

}  // namespace velstora::testing
