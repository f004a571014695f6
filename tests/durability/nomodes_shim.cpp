// Preloaded into velstora-cli to play a file system that keeps no modes and has no name exchange,
// as FAT through FUSE: fchmod() answers ENOSYS, ftruncate() EPERM and renameat2() EINVAL. Every
// file has the one mode the file system gives it.
#include <errno.h>
#include <sys/types.h>

extern "C" __attribute__((visibility("default"))) int fchmod(int, mode_t) {
  errno = ENOSYS;
  return -1;
}

extern "C" __attribute__((visibility("default"))) int ftruncate(int, off_t) {
  errno = EPERM;
  return -1;
}

extern "C" __attribute__((visibility("default"))) int renameat2(int, const char*, int, const char*,
                                                                unsigned) {
  errno = EINVAL;
  return -1;
}
