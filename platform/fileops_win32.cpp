#include "platform/fileops.h"

#include <windows.h>
// Ours are velstora::CopyFile and velstora::DeleteFile; the system's are called by their wide
// names.
#undef CopyFile
#undef DeleteFile

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

#include "platform/exceptions.h"
#include "platform/filetexts.h"
#include "platform/handle_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {
namespace {

constexpr std::wstring_view TempTag = L".velstora-";
constexpr DWORD Chunk = DWORD{1} << 20;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::atomic<bool> g_read_back{true};

// The folder part of a path with its last separator ("C:\GAME\"), the drive of "C:NAME", or
// nothing: a name beside it is the folder part and the name joined.
std::wstring FolderPart(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/");
  if (at != std::wstring::npos) return path.substr(0, at + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

std::wstring BasePart(const std::wstring& path) {
  return path.substr(FolderPart(path).size());
}

bool UsableBase(const std::wstring& base) {
  return !base.empty() && base != L"." && base != L"..";
}

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (!::WriteFile(file, p, want, &written, nullptr) || written == 0) return false;
    p += written;
    size -= written;
  }
  return true;
}

// Up to size bytes from where the last read ended; fewer only at the end. -1 on an error.
std::int64_t ReadSome(HANDLE file, char* buffer, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer + done, size - done, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

struct Identity {
  DWORD Volume = 0, High = 0, Low = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Opened for its attributes only: never in anybody's way. follow says whether a link at the
// name stands for itself or for what it leads to.
UniqueHandle OpenForAttributes(const std::wstring& name, bool follow) {
  return UniqueHandle(::CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
}

bool IsDiskFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file a link at name finally leads to, so that the file is replaced and the link stays a
// link; the name itself when it is no link. Empty when the link leads nowhere.
std::wstring RealTarget(const std::wstring& name, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
  const UniqueHandle file = OpenForAttributes(name, true);
  if (!file.Valid()) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

bool ProcessGone(DWORD pid) {
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process.Valid()) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

std::wstring TempPrefix(const std::wstring& base) {
  return L"." + base + std::wstring(TempTag);
}

// A write killed between creating its temporary file and the replace leaves that file behind;
// the next write beside it takes it away. Only files of a process that is gone are touched.
void RemoveStaleTemps(const std::wstring& folder, const std::wstring& base) {
  const std::wstring prefix = TempPrefix(base);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((folder + prefix + L"*").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring entry = found.cFileName;
    if (!entry.starts_with(prefix)) continue;
    const wchar_t* rest = entry.c_str() + prefix.size();
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(rest, &end, 10);
    if (pid == 0 || end == rest || *end != L'-') continue;
    if (ProcessGone(static_cast<DWORD>(pid))) ::DeleteFileW((folder + entry).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::wstring TempName(const std::wstring& folder, const std::wstring& base) {
  static std::atomic<unsigned> counter{0};
  std::wstring name = folder + TempPrefix(base);
  name += std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L"-" +
          std::to_wstring(::GetTickCount64() & 0xffffff);
  return name + L".tmp";
}

// The file that will take a target's place, in the target's folder, written through its own
// handle and closed before the replace. It goes when this does, unless it took the target's
// place.
struct Temp {
  UniqueHandle File;
  std::wstring Path;  // empty once it is the target

  Temp() = default;
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  ~Temp() {
    File.Reset();
    if (!Path.empty()) ::DeleteFileW(Path.c_str());
  }
};

bool OpenTemp(Temp& temp, const std::wstring& folder, const std::wstring& base) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = TempName(folder, base);
    temp.File.Reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (temp.File.Valid()) {
      temp.Path = std::move(name);
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return false;
}

// The temporary file's bytes are on disk: flushed, and the handle closed so that the replace
// may take it.
bool Complete(Temp& temp) {
  const bool flushed = ::FlushFileBuffers(temp.File.Get()) != 0;
  return ::CloseHandle(temp.File.Release()) != 0 && flushed;
}

enum class Published {
  Done,         // in place and durable
  Failed,       // nothing changed
  Unconfirmed,  // in place, but its arrival on disk could not be confirmed
  Lost,         // the old file left its name and could not be put back
};

// Flushes the file under the name: on the file systems of Windows this also commits the
// metadata of the replace that put it there.
bool FlushName(const std::wstring& target) {
  const UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && ::FlushFileBuffers(file.Get()) != 0;
}

// What a replaced file keeps of its attributes. A read-only one is never replaced, and the
// archive bit says that the file changed, as it did.
constexpr DWORD CarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts the complete temporary file in target's place. A file already there is replaced with
// ReplaceFileW, which gives the new file the old one's attributes, security and streams; the old
// one is moved aside first, so that a replace that fails half-way can put it back. A new name,
// or a link that the copy replaces rather than follows, is moved into place, written through.
Published Publish(Temp& temp, const std::wstring& target, bool replace) {
  const DWORD old_attributes = replace ? ::GetFileAttributesW(target.c_str()) : 0;
  if (!replace) {
    if (!::MoveFileExW(temp.Path.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Published::Failed;
    temp.Path.clear();
    return Published::Done;
  }
  const std::wstring aside = TempName(FolderPart(target), BasePart(target));
  if (!::ReplaceFileW(target.c_str(), temp.Path.c_str(), aside.c_str(), 0, nullptr, nullptr)) {
    if (::GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return Published::Failed;
    // The old file is aside and the name is free: put it back.
    return ::MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? Published::Failed
                                                                                : Published::Lost;
  }
  temp.Path.clear();
  ::DeleteFileW(aside.c_str());  // one left behind goes with the stale temporary files
  // Windows has carried them over already; Wine's ReplaceFileW does not.
  const DWORD now = ::GetFileAttributesW(target.c_str());
  if (old_attributes != INVALID_FILE_ATTRIBUTES && now != INVALID_FILE_ATTRIBUTES &&
      (now & CarriedAttributes) != (old_attributes & CarriedAttributes)) {
    const DWORD wanted = (now & ~CarriedAttributes) | (old_attributes & CarriedAttributes);
    ::SetFileAttributesW(target.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
  return FlushName(target) ? Published::Done : Published::Unconfirmed;
}

// True when file holds exactly size bytes of data, read from its start.
bool Holds(HANDLE file, const void* data, std::size_t size) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length) || static_cast<std::uint64_t>(length.QuadPart) != size)
    return false;
  const auto* expected = static_cast<const char*>(data);
  std::vector<char> buffer(std::min<std::size_t>(Chunk, size + 1));
  for (std::size_t at = 0;;) {
    const std::int64_t n = ReadSome(file, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < 0 || static_cast<std::size_t>(n) > size - at) return false;
    if (n == 0) return at == size;
    if (std::memcmp(buffer.data(), expected + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
}

std::string CreateErrorText(const std::string& name) {
  return SubstituteArg(CreateError, name);
}

// The file on disk may not hold what was written: say so, and where the old content is.
std::string NotWrittenText(const std::string& name, const std::string& backup) {
  std::string text = SubstituteArg(NotWritten, name);
  const auto wide = Utf16Name(backup);
  if (wide && !wide->empty()) {
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      text += SubstituteArg(OldInBackUp, backup);
  }
  return text;
}

// What was written is read back through a handle of its own before success is reported.
void CheckWritten(const std::string& name, const std::wstring& target, const void* data,
                  std::size_t size, const std::string& backup) {
  if (!g_read_back) return;
  const UniqueHandle fresh(::CreateFileW(target.c_str(), GENERIC_READ, ShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!fresh.Valid() || !Holds(fresh.Get(), data, size))
    throw EWriteError(NotWrittenText(name, backup));
}

bool CopyContent(HANDLE in, HANDLE out) {
  std::vector<char> buffer(Chunk);
  for (;;) {
    const std::int64_t n = ReadSome(in, buffer.data(), Chunk);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

// Every temporary file here has a name from the start: the switch has nothing to choose.
void ForceNamedTemporaryFiles(bool) {}

void SkipReadBack(bool on) {
  g_read_back = !on;
}

bool CopyFile(const std::string& source, const std::string& target) {
  const auto from = Utf16Name(source), to = Utf16Name(target);
  if (!from || !to || from->empty() || to->empty()) return false;
  // Other readers may share the source, a writer at work may not: its bytes would be torn.
  const UniqueHandle in(::CreateFileW(from->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.Valid() || !IsDiskFile(in.Get())) return false;
  const auto source_id = IdentityOf(in.Get());

  const std::wstring folder = FolderPart(*to), base = BasePart(*to);
  if (!UsableBase(base)) return false;
  bool replace = false;
  const DWORD attributes = ::GetFileAttributesW(to->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The link is replaced, never followed; but one that leads to the source is that file.
    const UniqueHandle there = OpenForAttributes(*to, link);
    if (there.Valid() && IdentityOf(there.Get()) == source_id) return false;
    if (!link) {
      // Same file under another name (a hard link, ".\x"): the copy would be no backup.
      if (!there.Valid() || !IsDiskFile(there.Get()) || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
      replace = true;
    }
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return false;
  }

  RemoveStaleTemps(folder, base);
  Temp temp;
  if (!OpenTemp(temp, folder, base) || !CopyContent(in.Get(), temp.File.Get()) || !Complete(temp))
    return false;
  return Publish(temp, *to, replace) == Published::Done;
}

bool DeleteFile(const std::string& name) {
  const auto wide = Utf16Name(name);
  return wide && !wide->empty() && ::DeleteFileW(wide->c_str()) != 0;
}

void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup) {
  const auto cannot_create = [&name] { return EFCreateError(CreateErrorText(name)); };
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) throw cannot_create();

  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) throw cannot_create();
  const std::wstring target = exists ? RealTarget(*wide, attributes) : *wide;
  if (target.empty()) throw cannot_create();
  const std::wstring folder = FolderPart(target), base = BasePart(target);
  if (!UsableBase(base)) throw cannot_create();
  if (exists) {
    // A folder, a device or a pipe is not replaced; nor is a read-only file.
    const UniqueHandle old = OpenForAttributes(target, true);
    if (!old.Valid() || !IsDiskFile(old.Get()) ||
        (::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
      throw cannot_create();
  }

  RemoveStaleTemps(folder, base);
  Temp temp;
  if (!OpenTemp(temp, folder, base)) throw cannot_create();
  if (!WriteAll(temp.File.Get(), data, size) || !Complete(temp)) throw EWriteError(WriteError);
  switch (Publish(temp, target, exists)) {
    case Published::Failed:
      throw cannot_create();
    case Published::Lost:
      throw EWriteError(NotWrittenText(name, backup));
    case Published::Unconfirmed:
      throw EWriteError(SubstituteArg(UnconfirmedText, name));
    case Published::Done:
      CheckWritten(name, target, data, size, backup);
      return;
  }
}

}  // namespace velstora
