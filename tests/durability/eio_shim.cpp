// Preloaded into the save helper. With VELSTORA_EIO_FSYNC=n set, the n-th call of fsync() fails
// with EIO, as on a disk whose write-back went wrong. With VELSTORA_EINTR_FSYNC=1 set, every
// call of fsync() is first interrupted (EINTR) and does its work only when asked again, as a
// signal arriving during the sync would have it. Every other call is the real one.
#include <dlfcn.h>
#include <errno.h>

#include <cstdlib>

namespace {

using FsyncFn = int (*)(int);

FsyncFn RealFsync() {
  static auto fn = reinterpret_cast<FsyncFn>(dlsym(RTLD_NEXT, "fsync"));
  return fn;
}

long Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

long g_calls = 0;
bool g_interrupted = false;  // the last call was interrupted; the next one goes through

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  if (Setting("VELSTORA_EINTR_FSYNC") != 0) {
    g_interrupted = !g_interrupted;
    if (g_interrupted) {
      errno = EINTR;
      return -1;
    }
  }
  if (++g_calls == Setting("VELSTORA_EIO_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return RealFsync()(fd);
}
