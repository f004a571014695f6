#include <windows.h>

#include "tests/support/system.h"

namespace velstora::testing {

std::optional<std::string> Lacks(Feature feature) {
  switch (feature) {
    case Feature::ModeBits:
      return "Windows files have no mode bits, only a read-only attribute";
    case Feature::Fifos:
      return "Windows has no FIFOs in its file systems";
    case Feature::SymbolicLinks:
      return "symbolic links on Windows need a privilege, and Wine makes none";
    case Feature::UnwritableFolders:
      return "the read-only attribute of a Windows folder does not refuse new files";
    case Feature::UnreadableFiles:
      return "only an access list makes a Windows file unreadable, and Wine keeps none";
  }
  return std::nullopt;
}

long ProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool MakeFifo(const std::string&) {
  return false;
}

}  // namespace velstora::testing
