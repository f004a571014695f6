#include "platform/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velstora {

InputFile::InputFile(const std::string& name) {
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below like any non-file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0) return;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  FHandle = fd;
  FSize = st.st_size;
}

InputFile::~InputFile() {
  if (Valid()) ::close(static_cast<int>(FHandle));
}

std::int64_t InputFile::Read(void* buffer, std::size_t count) {
  if (!Valid()) return -1;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(FHandle), buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace velstora
