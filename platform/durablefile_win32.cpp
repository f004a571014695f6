#include <windows.h>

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

}  // namespace velstora
