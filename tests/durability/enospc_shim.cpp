// Preloaded into the full-disk test: while armed, write() behaves as on a disk that fills up
// after a given number of bytes (a short write, then ENOSPC), or hands out short writes only,
// and fsync() can be made to fail. Told to lie, write() puts down the first byte of each call
// inverted and reports success, as a failing disk or a broken file system might.
#include <dlfcn.h>
#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using FsyncFn = int (*)(int);

int64_t g_left = -1;  // bytes still accepted; -1: unlimited
int64_t g_chunk = 0;  // most bytes per call; 0: unlimited
bool g_fsync_fails = false;
bool g_lie = false;

WriteFn RealWrite() {
  static auto fn = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  return fn;
}

FsyncFn RealFsync() {
  static auto fn = reinterpret_cast<FsyncFn>(dlsym(RTLD_NEXT, "fsync"));
  return fn;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void velstora_shim_arm(int64_t left, int64_t chunk,
                                                              bool fsync_fails) {
  g_left = left;
  g_chunk = chunk;
  g_fsync_fails = fsync_fails;
}

__attribute__((visibility("default"))) void velstora_shim_lie(bool on) {
  g_lie = on;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* buf, size_t count) {
  if (fd <= 2 || count == 0) return RealWrite()(fd, buf, count);
  if (g_lie) {
    const auto* bytes = static_cast<const unsigned char*>(buf);
    const unsigned char first = static_cast<unsigned char>(~bytes[0]);
    if (RealWrite()(fd, &first, 1) != 1) return -1;
    const ssize_t rest = count > 1 ? RealWrite()(fd, bytes + 1, count - 1) : 0;
    return rest < 0 ? -1 : rest + 1;
  }
  auto n = static_cast<int64_t>(count);
  if (g_chunk > 0) n = std::min(n, g_chunk);
  if (g_left >= 0) {
    if (g_left == 0) {
      errno = ENOSPC;
      return -1;
    }
    n = std::min(n, g_left);
  }
  const ssize_t done = RealWrite()(fd, buf, static_cast<size_t>(n));
  if (done > 0 && g_left >= 0) g_left -= done;
  return done;
}

__attribute__((visibility("default"))) int fsync(int fd) {
  if (g_fsync_fails) {
    errno = EIO;
    return -1;
  }
  return RealFsync()(fd);
}

}  // extern "C"
