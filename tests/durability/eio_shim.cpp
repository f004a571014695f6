// Preloaded into the save helper: with VELSTORA_EIO_FSYNC=n set, the n-th call of fsync()
// fails with EIO, as on a disk whose write-back went wrong; every other call is the real one.
#include <dlfcn.h>
#include <errno.h>

#include <cstdlib>

namespace {

using FsyncFn = int (*)(int);

FsyncFn RealFsync() {
  static auto fn = reinterpret_cast<FsyncFn>(dlsym(RTLD_NEXT, "fsync"));
  return fn;
}

long FailingCall() {
  const char* value = std::getenv("VELSTORA_EIO_FSYNC");
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

long g_calls = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  if (++g_calls == FailingCall()) {
    errno = EIO;
    return -1;
  }
  return RealFsync()(fd);
}
