// Preloaded into velstora-cli, it plays a file system without two of the kernel's features, so
// that a test of the real program from outside can watch the fallbacks: with
// VELSTORA_NO_TMPFILE=1, openat() with O_TMPFILE fails with EOPNOTSUPP; with
// VELSTORA_NO_EXCHANGE=1, renameat2() with RENAME_EXCHANGE fails with EINVAL. Both answers are
// what such a file system gives. Every other call is the real one.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include <cstdarg>
#include <cstdlib>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '1';
}

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// O_TMPFILE holds O_DIRECTORY's bit too: only the whole of it means an unnamed file.
bool Unnamed(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE;
}

// Whether the call would make an unnamed file that this file system is to lack.
bool Refused(int flags) {
  if (!Unnamed(flags) || !Set("VELSTORA_NO_TMPFILE")) return false;
  errno = EOPNOTSUPP;
  return true;
}

using OpenAtFn = int (*)(int, const char*, int, ...);
using OpenFn = int (*)(const char*, int, ...);

// The mode is an argument only when a file may be made.
mode_t ModeOf(int flags, va_list more) {
  return (flags & O_CREAT) != 0 || Unnamed(flags) ? static_cast<mode_t>(va_arg(more, unsigned)) : 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int openat(int dir, const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = ModeOf(flags, more);
  va_end(more);
  static const auto real = Real<OpenAtFn>("openat");
  return Refused(flags) ? -1 : real(dir, name, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dir, const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = ModeOf(flags, more);
  va_end(more);
  static const auto real = Real<OpenAtFn>("openat64");
  return Refused(flags) ? -1 : real(dir, name, flags, mode);
}

__attribute__((visibility("default"))) int open(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = ModeOf(flags, more);
  va_end(more);
  static const auto real = Real<OpenFn>("open");
  return Refused(flags) ? -1 : real(name, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = ModeOf(flags, more);
  va_end(more);
  static const auto real = Real<OpenFn>("open64");
  return Refused(flags) ? -1 : real(name, flags, mode);
}

__attribute__((visibility("default"))) int renameat2(int from_dir, const char* from, int to_dir,
                                                     const char* to, unsigned flags) {
  if ((flags & RENAME_EXCHANGE) != 0 && Set("VELSTORA_NO_EXCHANGE")) {
    errno = EINVAL;
    return -1;
  }
  using Fn = int (*)(int, const char*, int, const char*, unsigned);
  static Fn real = Real<Fn>("renameat2");
  return real(from_dir, from, to_dir, to, flags);
}
}
