/*
 * Opens a name without blocking, then judges the open descriptor rather than the name, so the file
 * checked is the file read. FHandle is set only after every check has passed; Valid(), Read and
 * the destructor go by it alone.
 */
#include "platform/inputfile_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velstora {

InputFile::Failure InputFailureOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return InputFile::Failure::NoSuchFile;
    case EACCES:
    case EPERM:
      return InputFile::Failure::NoPermission;
    case EISDIR:
      return InputFile::Failure::IsFolder;
    case ENAMETOOLONG:
      return InputFile::Failure::NameTooLong;
    default:
      return InputFile::Failure::Other;
  }
}

InputFile::InputFile(const std::string& name) {
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below like any non-file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0) {
    Fail(InputFailureOf(errno), errno);
    return;
  }
  if (::fstat(fd, &st) != 0) {
    // Recorded before the close, which may overwrite errno.
    Fail(InputFailureOf(errno), errno);
    ::close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    // No system call failed here, so the system error stays 0.
    Fail(S_ISDIR(st.st_mode) ? Failure::IsFolder : Failure::NotRegularFile);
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
    // A short count is handed on as it is; only an interrupted call is repeated.
    const ssize_t got = ::read(static_cast<int>(FHandle), buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace velstora
