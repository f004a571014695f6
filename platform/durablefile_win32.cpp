#include "platform/durablefile_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/durablefile.h"
#include "platform/handle_win32.h"

namespace velstora {

unsigned long CurrentProcess() {
  return ::GetCurrentProcessId();
}

bool ProcessGone(unsigned long pid) {
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.Valid()) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (!::WriteFile(file, p, want, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);  // no progress: as good as a full disk, and no endless loop
      return false;
    }
    p += written;
    size -= written;
  }
  return true;
}

}  // namespace velstora
