/*
 * Gives tests what differs between systems, in its Windows form. Lacks returns a reason for each
 * feature it lists, and MakeFifo and AsUnprivileged accordingly do nothing. Names and values
 * arrive as UTF-8 and go through Wide to the wide-character calls, so the process's code page
 * plays no part.
 */
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "tests/support/system.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace velstora::testing {

namespace {

std::wstring Wide(const std::string& utf8) {
  return Path(utf8).wstring();
}

}  // namespace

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
    case Feature::FixedChangeTimes:
      return "any writer of a Windows file may set its change time, so its status never "
             "proves it unchanged";
    case Feature::NoDataFolder:
      return "Windows always knows the user's local application data folder, whatever the "
             "environment says";
    case Feature::WildcardNames:
      return "Windows file names cannot hold \"*\" or \"?\"";
  }
  return std::nullopt;
}

long ProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool MakeFifo(const std::string&) {
  return false;
}

std::string NullDevice() {
  return "NUL";
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // The C runtime's copy and the system's block change together; an empty value removes.
  ::_wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
}

std::optional<std::string> Variable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(Wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  // Copied out as UTF-8 at once, since the runtime's pointer may not outlive a later change to the
  // environment.
  return Utf8(std::filesystem::path(value));
}

const char* DataFolderVariable() {
  return "LOCALAPPDATA";
}

bool SetModifiedTime(const std::string& name, std::int64_t seconds, std::int64_t nanoseconds) {
  // Backup semantics let this open folders too, and OPEN_EXISTING makes a missing name fail
  // instead of creating it.
  const HANDLE file = ::CreateFileW(Wide(name).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // FILETIME counts 100 ns steps from 1601, so the seconds from there to 1970 are added first. For
  // 1 s and 250 ns this gives 116444736010000002; the last 50 ns are dropped.
  const auto ticks =
      static_cast<std::uint64_t>((seconds + 11'644'473'600) * 10'000'000 + nanoseconds / 100);
  // The low 32 bits come first, then the high ones.
  const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null pointers leave the creation and access times as they are.
  const bool set = ::SetFileTime(file, nullptr, nullptr, &time) != 0;
  ::CloseHandle(file);
  return set;
}

// No identity changes here, so active_ keeps its initial false and Active() tells the test so.
AsUnprivileged::AsUnprivileged() = default;
AsUnprivileged::~AsUnprivileged() = default;

std::size_t NameMax() {
  return 255;
}

// MAX_PATH is 260 and counts the terminating null.
std::size_t PathMax() {
  return MAX_PATH;
}

}  // namespace velstora::testing
