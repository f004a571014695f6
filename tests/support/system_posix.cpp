/*
 * Gives tests what differs between systems, in its POSIX form: missing features, environment
 * variables, file times and the id that file access is checked against. Lacks returns a reason, or
 * nullopt when the feature is there; here only root lacks something. AsUnprivileged lowers root's
 * file access until it is destroyed.
 */
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/system.h"
#include "tests/support/unprivileged.h"

namespace velstora::testing {

std::optional<std::string> Lacks(Feature feature) {
  const bool root = ::geteuid() == 0;
  switch (feature) {
    case Feature::UnwritableFolders:
      if (root) return "root writes into folders without write permission";
      return std::nullopt;
    case Feature::UnreadableFiles:
      if (root) return "root reads files without read permission";
      return std::nullopt;
    case Feature::ModeBits:
    case Feature::Fifos:
    case Feature::SymbolicLinks:
    case Feature::FixedChangeTimes:
    case Feature::NoDataFolder:
    case Feature::WildcardNames:
      return std::nullopt;
  }
  return std::nullopt;
}

long ProcessId() {
  return static_cast<long>(::getpid());
}

bool MakeFifo(const std::string& name) {
  return ::mkfifo(name.c_str(), 0600) == 0;
}

std::string NullDevice() {
  return "/dev/null";
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // No value removes the variable, while an empty string leaves it set but empty.
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

std::optional<std::string> Variable(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

const char* DataFolderVariable() {
  return "XDG_DATA_HOME";
}

bool SetModifiedTime(const std::string& name, std::int64_t seconds, std::int64_t nanoseconds) {
  // UTIME_OMIT keeps the access time; only the second entry, the modification time, is written.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
  return ::utimensat(AT_FDCWD, name.c_str(), times, 0) == 0;
}

std::size_t NameMax() {
  return NAME_MAX;
}

std::size_t PathMax() {
  return PATH_MAX;
}

AsUnprivileged::AsUnprivileged() {
  if (::geteuid() == 0) {
    ::setfsuid(65534);
    // setfsuid reports no failure, only the previous id. The invalid id -1 changes nothing, so
    // this call reads back whether 65534 took hold.
    active_ = ::setfsuid(static_cast<uid_t>(-1)) == 65534;
  } else {
    active_ = true;
  }
}

AsUnprivileged::~AsUnprivileged() {
  // Only the file system id was lowered; the effective id is still 0, so root is recognised here.
  if (::geteuid() == 0) ::setfsuid(0);
}

}  // namespace velstora::testing
