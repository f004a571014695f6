#include "platform/fileidentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/fd.h"

namespace velstora {

std::optional<FileIdentity> IdentifyFile(const std::string& name) {
  // O_NONBLOCK: a FIFO swapped in at the name must not hang the caller.
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  std::uint64_t hash = HashSeed;
  std::vector<unsigned char> block(1 << 16);
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    hash = HashBytes(block.data(), static_cast<std::size_t>(got), hash);
    total += got;
  }

  FileIdentity id;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.Size = total;
  id.ModifiedSeconds = st.st_mtim.tv_sec;
  id.ModifiedNanoseconds = st.st_mtim.tv_nsec;
  id.ContentHash = hash;
  return id;
}

}  // namespace velstora
