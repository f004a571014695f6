#include "platform/ownfolder.h"

#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>
// Ours is OwnFolder::CreateFile; the system's is called by its wide name.
#undef WriteNewFile

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwchar>

#include "platform/durablefile.h"
#include "platform/durablefile_win32.h"
#include "platform/fileidentity_win32.h"
#include "platform/handle_win32.h"
#include "platform/path_win32.h"
#include "platform/pathjoin.h"
#include "platform/utf16_win32.h"

namespace velstora {
namespace {

// Held open by us, the folders admit other readers and writers of their names but no rename or
// removal of themselves.
constexpr DWORD FolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD FolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD DiskQuotaExceeded = 1295;

// The errno that stands for the system's error, as the POSIX source gives them.
int Errno(DWORD error = ::GetLastError()) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;  // another program holds it open: said as such, not as a permission
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DiskQuotaExceeded:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

// One name in a folder: no separator, no stream (":"), not "." or "..".
bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + L'\\' + name;
}

bool AbsolutePath(const std::wstring& path) {
  const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  return drive || path.starts_with(L"\\\\");
}

// The environment as the system keeps it: wide, so that a Japanese user name comes through.
std::wstring Variable(const wchar_t* name) {
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD length =
        ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

FileTime TimeOf(const FILETIME& time) {
  FileTime result;
  SplitTicks(TicksOf(time), result.Seconds, result.Nanoseconds);
  return result;
}

// Reads the file that file is, a disk file and no folder or link, in one piece.
int ReadFrom(HANDLE file, bool links_refused, FileContent& content) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return Errno();
  if (links_refused && IsLink(file, info.dwFileAttributes)) return ELOOP;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      ::GetFileType(file) != FILE_TYPE_DISK)
    return EINVAL;
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);  // it may have grown
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr)) return Errno();
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  content.Bytes = std::move(bytes);
  content.Modified = TimeOf(info.ftLastWriteTime);
  return 0;
}

// Readers may share the file, a writer at work may not: its bytes would be torn. share adds what
// else may go on meanwhile.
int ReadNamed(const std::wstring& name, bool links_refused, DWORD share, FileContent& content) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN |
                      (links_refused ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const UniqueHandle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | share,
                                        nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file.Valid()) return Errno();
  return ReadFrom(file.Get(), links_refused, content);
}

// The folder held open, once it is known to be a folder and, where asked, no link.
int HoldFolder(const std::wstring& path, bool links_refused, UniqueHandle& held) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (links_refused ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  UniqueHandle folder(::CreateFileW(path.c_str(), FolderAccess, FolderShare, nullptr, OPEN_EXISTING,
                                    flags, nullptr));
  if (!folder.Valid()) return Errno();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder.Get(), &info)) return Errno();
  if (links_refused && IsLink(folder.Get(), info.dwFileAttributes)) return ELOOP;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  held = std::move(folder);
  return 0;
}

}  // namespace

struct OwnFolder::THeld {
  UniqueHandle Folder;
  std::wstring Path;  // as the calls take it
};

OwnFolder::OwnFolder() : FHeld(std::make_unique<THeld>()) {}
OwnFolder::~OwnFolder() = default;

std::string UserDataFolder() {
  const std::wstring local = Variable(L"LOCALAPPDATA");
  if (AbsolutePath(local)) return Utf8(local);
  PWSTR known = nullptr;
  std::string result;
  if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK)
    result = Utf8(known);
  ::CoTaskMemFree(known);
  return result;
}

std::optional<std::string> RealPath(const std::string& name) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return std::nullopt;
  if (const UniqueHandle file(OpenForAttributes(*wide, true)); file.Valid()) {
    const auto path = FinalPath(file.Get());
    if (!path) return std::nullopt;
    return Utf8(WithoutLongPrefix(*path));
  }
  // Missing: its folder's real path and its name. A link that leads nowhere has none.
  if (::GetLastError() != ERROR_FILE_NOT_FOUND ||
      ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  const std::wstring base = BasePart(*wide);
  if (base.empty() || base == L"." || base == L"..") return std::nullopt;
  const UniqueHandle folder(OpenForAttributes(OpenableFolder(FolderPart(*wide)), true));
  if (!folder.Valid()) return std::nullopt;
  const auto path = FinalPath(folder.Get());
  if (!path) return std::nullopt;
  return Utf8(Join(WithoutLongPrefix(*path), base));
}

Result ReadRegularFile(const std::string& name, FileContent& content) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return FromErrno(ENOENT);
  return FromErrno(ReadNamed(*wide, false, 0, content));
}

Result OwnFolder::Open(const std::string& path, bool create) {
  const auto wide = Utf16Name(path);
  if (!wide || wide->empty()) return FromErrno(ENOENT);
  if (create) {
    // Each missing folder on the way, after the root ("C:\", "\\host\share\").
    std::size_t from = 0;
    if (wide->starts_with(L"\\\\")) {
      from = wide->find_first_of(L"\\/", 2);
      if (from != std::wstring::npos) from = wide->find_first_of(L"\\/", from + 1);
    } else if (wide->size() >= 2 && (*wide)[1] == L':') {
      from = 2;
    }
    for (std::size_t at = from; at != std::wstring::npos && at < wide->size();) {
      at = wide->find_first_of(L"\\/", at + 1);
      const std::wstring prefix = wide->substr(0, at);
      if (prefix.empty() || prefix.back() == L':') continue;
      if (!::CreateDirectoryW(prefix.c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // A folder we may not write into is there all the same.
        const DWORD there = ::GetFileAttributesW(prefix.c_str());
        if (error != ERROR_ALREADY_EXISTS &&
            (there == INVALID_FILE_ATTRIBUTES || (there & FILE_ATTRIBUTE_DIRECTORY) == 0))
          return FromErrno(Errno(error));
      }
    }
  }
  if (const int rc = HoldFolder(*wide, false, FHeld->Folder)) return FromErrno(rc);
  FHeld->Path = *wide;
  FPath = path;
  return FromErrno(0);
}

Result OwnFolder::OpenChild(const OwnFolder& parent, const std::string& name, bool create) {
  if (!UsableName(name)) return FromErrno(EINVAL);
  const auto wide = Utf16Name(name);
  if (!wide) return FromErrno(EINVAL);
  const std::wstring path = Join(parent.FHeld->Path, *wide);
  UniqueHandle folder;
  int rc = HoldFolder(path, true, folder);
  if (rc == ENOENT && create) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
      if (Result synced = parent.Sync(); !synced.Ok()) return synced;
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      return FromErrno(Errno());
    }
    rc = HoldFolder(path, true, folder);
  }
  if (rc != 0) return FromErrno(rc);
  FHeld->Folder = std::move(folder);
  FHeld->Path = path;
  // In the form Windows writes paths, as the history joins its names: it is shown to the player.
  FPath = JoinPath(parent.FPath, name);
  return FromErrno(0);
}

Result OwnFolder::WriteNewFile(const std::string& name, const void* data, std::size_t size,
                               const FileTime& modified) const {
  if (!UsableName(name)) return FromErrno(EINVAL);
  const auto wide = Utf16Name(name);
  if (!wide) return FromErrno(EINVAL);

  const FILETIME time = FileTimeOf(modified.Seconds, modified.Nanoseconds);
  if (const DWORD error = CreateNewIn(FHeld->Path, *wide, data, size, time))
    return FromErrno(Errno(error));
  return Sync();
}

void OwnFolder::ClearLeftovers() const {
  velstora::ClearLeftovers(FHeld->Path, {});
}

Result OwnFolder::ReadFile(const std::string& name, FileContent& content) const {
  if (!UsableName(name)) return FromErrno(EINVAL);
  const auto wide = Utf16Name(name);
  if (!wide) return FromErrno(EINVAL);
  // Another keeper may prune it meanwhile.
  return FromErrno(ReadNamed(Join(FHeld->Path, *wide), true, FILE_SHARE_DELETE, content));
}

Result OwnFolder::List(std::vector<FolderEntry>& entries) const {
  entries.clear();
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(Join(FHeld->Path, L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return FromErrno(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0
                                                                                   : Errno(error));
  }
  int rc = 0;
  do {
    const std::wstring entry = found.cFileName;
    if (entry == L"." || entry == L"..") continue;
    FolderEntry listed;
    listed.Name = Utf8(entry);
    const DWORD attributes = found.dwFileAttributes;
    // For a reparse point the search gives its tag.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      IsReparseTagNameSurrogate(found.dwReserved0);
    listed.Regular =
        !link && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    listed.Size =
        static_cast<std::int64_t>((std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
    listed.Modified = TimeOf(found.ftLastWriteTime);
    entries.push_back(std::move(listed));
  } while (::FindNextFileW(search, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) rc = Errno();
  ::FindClose(search);
  return FromErrno(rc);
}

Result OwnFolder::Remove(const std::string& name) const {
  const auto wide = Utf16Name(name);
  if (!wide || !UsableName(name)) return FromErrno(EINVAL);
  return FromErrno(::DeleteFileW(Join(FHeld->Path, *wide).c_str()) ? 0 : Errno());
}

Result OwnFolder::Sync() const {
  const DWORD error = SyncFolder(FHeld->Path);
  return FromErrno(error == 0 ? 0 : Errno(error));
}

}  // namespace velstora
