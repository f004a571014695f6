#include "platform/instancelock.h"

#include <windows.h>

#include "platform/handle_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {

namespace {

// A backslash would name another namespace ("Global\..."), reaching other users' sessions.
bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

struct InstanceLock::THeld {
  UniqueHandle Mutex;
};

LockFolders DefaultLockFolders() {
  return {};
}

InstanceLock::InstanceLock(const std::string& name, const LockFolders&) {
  const auto wide = Utf16Name(name);
  if (!UsableName(name) || !wide) return;
  FPath = name;

  // Created and found in one step: of two starts at the same moment one creates it and the
  // other is told that it exists. Its existence marks a running copy; nobody owns or waits on it.
  UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, wide->c_str()));
  const DWORD error = ::GetLastError();
  if (mutex.Valid() && error != ERROR_ALREADY_EXISTS) {
    FHeld = std::make_unique<THeld>(THeld{std::move(mutex)});
    FState = Acquired;
  } else if (mutex.Valid() || error == ERROR_ACCESS_DENIED) {
    // Access denied: it exists, made by a process whose rights we lack.
    FState = HeldByAnother;
  }
  // Anything else (another kind of object under that name): this copy runs unmarked.
}

InstanceLock::~InstanceLock() = default;

}  // namespace velstora
