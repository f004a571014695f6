#include "platform/savelock.h"

#include <windows.h>

#include <mutex>
#include <set>

#include "base/hashbytes.h"
#include "platform/durablefile.h"
#include "platform/fileidentity.h"
#include "platform/handle_win32.h"
#include "platform/path_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {
namespace {

// The keys this process holds: a mutex taken again by the thread that owns it would be granted
// at once, where a second flock of the same save waits.
std::mutex g_held_mutex;
std::set<std::wstring> g_held;

// The save's final path as the file system compares names: a link followed to its file, every
// part spelled as on disk, case folded. A file not there yet is its folder's final path and its
// name. Empty when not even the folder can be found.
std::wstring FoldedFinalPath(const std::wstring& name) {
  std::optional<std::wstring> path;
  if (const UniqueHandle file(OpenForAttributes(name, true)); file.Valid())
    path = FinalPath(file.Get());
  if (!path) {
    const UniqueHandle folder(OpenForAttributes(OpenableFolder(FolderPart(name)), true));
    if (!folder.Valid()) return {};
    path = FinalPath(folder.Get());
    if (!path) return {};
    if (!path->ends_with(L'\\')) *path += L'\\';
    *path += BasePart(name);
  }
  std::wstring folded(path->size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path->data(),
                                     static_cast<int>(path->size()), folded.data(),
                                     static_cast<int>(folded.size()), nullptr, nullptr, 0);
  if (length <= 0) return {};
  folded.resize(static_cast<std::size_t>(length));
  return folded;
}

// The mutex's name in the session's own namespace, where no other user's session can take it.
std::wstring MutexName(const std::wstring& key) {
  static constexpr wchar_t Digits[] = L"0123456789abcdef";
  std::uint64_t hash = HashBytes(key.data(), key.size() * sizeof(wchar_t));
  std::wstring hex(16, L'0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = Digits[hash & 15];
  return L"Local\\velstora-save-" + hex;
}

}  // namespace

struct SaveLock::THeld {
  UniqueHandle Mutex;  // owned by the thread that took it, while Key is set
  std::wstring Key;

  ~THeld() {
    if (Key.empty()) return;
    ::ReleaseMutex(Mutex.Get());
    const std::lock_guard<std::mutex> guard(g_held_mutex);
    g_held.erase(Key);
  }
};

SaveLock::SaveLock(std::unique_ptr<THeld> held) : FHeld(std::move(held)) {}
SaveLock::SaveLock(SaveLock&&) noexcept = default;
SaveLock& SaveLock::operator=(SaveLock&&) noexcept = default;
SaveLock::~SaveLock() = default;

void SaveLock::Release() noexcept {
  FHeld.reset();
}

bool SaveLock::Cover(const std::string&) const {
  return true;  // the mutex is the name's, whichever file has it
}

std::optional<SaveLock> SaveLock::Take(const std::string& name, std::chrono::milliseconds timeout) {
  auto held = std::make_unique<THeld>();
  const auto wide = Utf16Name(name);
  const std::wstring key = wide && !wide->empty() ? FoldedFinalPath(*wide) : std::wstring();
  // No folder to be found: there is nothing to keep another writer from, and the write fails on
  // its own, saying why.
  if (key.empty()) return SaveLock(std::move(held));
  held->Mutex.Reset(::CreateMutexW(nullptr, FALSE, MutexName(key).c_str()));
  // Another kind of object of that name, or one we may not use: the lock cannot be had.
  if (!held->Mutex.Valid()) return std::nullopt;

  const bool taken = WaitForLock(
      [&] {
        const std::lock_guard<std::mutex> guard(g_held_mutex);
        if (g_held.contains(key)) return LockTry::Busy;
        // Abandoned: its last owner died holding it, and the lock is ours, as the kernel drops
        // a dead process's flock.
        const DWORD waited = ::WaitForSingleObject(held->Mutex.Get(), 0);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
          g_held.insert(key);
          held->Key = key;
          return LockTry::Taken;
        }
        return waited == WAIT_TIMEOUT ? LockTry::Busy : LockTry::Failed;
      },
      timeout);
  if (!taken) return std::nullopt;
  return SaveLock(std::move(held));
}

// No file is held here past its read: the lock is the name's, as it always is here.
std::optional<SaveLock> SaveLock::Take(const HeldFile& file, std::chrono::milliseconds timeout,
                                       bool& onFile) {
  onFile = false;
  auto lock = Take(file.Name(), timeout);
  onFile = lock.has_value();
  return lock;
}

}  // namespace velstora
