#include <stdlib.h>
#include <windows.h>

#include <string>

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

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  const auto wide = [](const std::string& text) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
    return result;
  };
  // The C runtime's copy, which getenv reads, and the system's, which child processes inherit:
  // an empty value removes the variable from both.
  ::_wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
}

}  // namespace velstora::testing
