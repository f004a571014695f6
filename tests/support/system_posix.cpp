#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/system.h"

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

}  // namespace velstora::testing
