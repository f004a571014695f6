#include "platform/durablefile_win32.h"

#include <windows.h>
// Ours are velstora::CopyFile and velstora::DeleteFile; the system's are called by their wide
// names.
#undef CopyWholeFile
#undef RemoveFile

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "platform/durablefile.h"
#include "platform/fileidentity_win32.h"
#include "platform/fileops.h"
#include "platform/fileops_testhelper.h"
#include "platform/filetexts.h"
#include "platform/handle_win32.h"
#include "platform/path_win32.h"
#include "platform/utf16_win32.h"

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

namespace {

// The one scheme's name cut so that the whole fits in a folder entry (255 UTF-16 units), and its
// path in MAX_PATH where the target's does, the same way for every write.
constexpr std::size_t NameMax = 255;

std::wstring CutBase(const std::wstring& folder, const std::wstring& base) {
  std::size_t keep = NameMax - TemporaryNameRoom;
  const std::size_t path_room = MAX_PATH - 1 - TemporaryNameRoom;
  if (folder.size() + base.size() < MAX_PATH)
    keep = std::min(keep, folder.size() < path_room ? path_room - folder.size() : 0);
  return base.substr(0, keep);
}

std::wstring JoinName(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
  return folder + L'\\' + name;
}

}  // namespace

std::wstring TemporaryPath(const std::wstring& folder, const std::wstring& base) {
  const std::string cut = Utf8(CutBase(folder, base));
  // Cut already: the scheme is given room for the whole base.
  return JoinName(folder, Utf16(TemporaryName(cut, cut.size() + TemporaryNameRoom))
                              .value_or(std::wstring(L".velstora.tmp")));
}

void ClearLeftovers(const std::wstring& folder, const std::wstring& base) {
  const std::string cut = Utf8(CutBase(folder, base));
  const std::size_t name_max = cut.size() + TemporaryNameRoom;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(JoinName(folder, L".*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring entry = found.cFileName;
    const auto owner = TemporaryOwner(Utf8(entry), cut, name_max);
    if (owner && *owner != CurrentProcess() && ProcessGone(*owner))
      ::DeleteFileW(JoinName(folder, entry).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

DWORD SyncFolder(const std::wstring& folder) {
  const UniqueHandle held(::CreateFileW(
      folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!held.Valid()) return ::GetLastError();
  if (::FlushFileBuffers(held.Get())) return 0;
  const DWORD error = ::GetLastError();
  return error == ERROR_INVALID_FUNCTION ? 0 : error;
}

DWORD CreateNewIn(const std::wstring& folder, const std::wstring& name, const void* data,
                  std::size_t size, const FILETIME& modified) {
  // Made under a temporary name and named only when whole. Only such files leave temporary
  // names, so only they look for the names of the dead.
  ClearLeftovers(folder, {});
  std::wstring temp;
  UniqueHandle file;
  for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
    temp = TemporaryPath(folder, name);
    file.Reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid() && ::GetLastError() != ERROR_FILE_EXISTS) return ::GetLastError();
  }
  if (!file.Valid()) return ERROR_FILE_EXISTS;
  // The file is given its bytes and its time and is flushed: then only its name is missing.
  DWORD rc = 0;
  if (!WriteAll(file.Get(), data, size) ||
      !::SetFileTime(file.Get(), nullptr, nullptr, &modified) || !::FlushFileBuffers(file.Get()))
    rc = ::GetLastError();
  if (!::CloseHandle(file.Release()) && rc == 0) rc = ::GetLastError();
  // Without MOVEFILE_REPLACE_EXISTING a taken name (by anything, a link included) stays as it
  // is; written through, the name is on disk when the call returns.
  if (rc == 0 &&
      !::MoveFileExW(temp.c_str(), JoinName(folder, name).c_str(), MOVEFILE_WRITE_THROUGH))
    rc = ::GetLastError();
  ::DeleteFileW(temp.c_str());
  return rc;
}

// The replace, copy, exchange and creation of whole files, on the steps above.
namespace {

constexpr DWORD Chunk = DWORD{1} << 20;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::atomic<bool> g_read_back{true};
std::atomic<bool> g_named_only{false};

bool UsableBase(const std::wstring& base) {
  return !base.empty() && base != L"." && base != L"..";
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

UniqueHandle OpenAttributes(const std::wstring& name, bool follow) {
  return UniqueHandle(OpenForAttributes(name, follow));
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
  const UniqueHandle file = OpenAttributes(name, true);
  if (!file.Valid()) return {};
  return FinalPath(file.Get()).value_or(std::wstring());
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
    std::wstring name = TemporaryPath(folder, base);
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

// The old file, moved aside by a replace that took place: it is what the file held just before
// the write, to tell whether the backup holds that, and goes once the write is checked.
struct Aside {
  std::wstring Path;

  Aside() = default;
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;
  ~Aside() {
    if (!Path.empty()) ::DeleteFileW(Path.c_str());  // one left behind goes with the stale ones
  }
};

// Puts the complete temporary file in target's place. A file already there is replaced with
// ReplaceFileW, which gives the new file the old one's attributes, security and streams; the old
// one is moved aside first, so that a replace that fails half-way can put it back. A new name,
// or a link that the copy replaces rather than follows, is moved into place, written through.
// aside receives the old file's name while it is aside.
Published Publish(Temp& temp, const std::wstring& target, bool replace, std::wstring& aside) {
  const DWORD old_attributes = replace ? ::GetFileAttributesW(target.c_str()) : 0;
  if (!replace) {
    if (!::MoveFileExW(temp.Path.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Published::Failed;
    temp.Path.clear();
    return Published::Done;
  }
  const std::wstring aside_name = TemporaryPath(FolderPart(target), BasePart(target));
  if (!::ReplaceFileW(target.c_str(), temp.Path.c_str(), aside_name.c_str(), 0, nullptr, nullptr)) {
    if (::GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return Published::Failed;
    // The old file is aside and the name is free: put it back.
    if (::MoveFileExW(aside_name.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
      return Published::Failed;
    aside = aside_name;
    return Published::Lost;
  }
  temp.Path.clear();
  aside = aside_name;
  // Windows has carried them over already; Wine's ReplaceFileW does not.
  const DWORD now = ::GetFileAttributesW(target.c_str());
  if (old_attributes != INVALID_FILE_ATTRIBUTES && now != INVALID_FILE_ATTRIBUTES &&
      (now & CarriedAttributes) != (old_attributes & CarriedAttributes)) {
    const DWORD wanted = (now & ~CarriedAttributes) | (old_attributes & CarriedAttributes);
    ::SetFileAttributesW(target.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
  return FlushName(target) ? Published::Done : Published::Unconfirmed;
}

// One block per thread for comparing: a read back before every reported success should not
// allocate and fault in a fresh megabyte each time.
char* ScratchBlock() {
  thread_local const std::unique_ptr<char[]> block(new char[Chunk]);
  return block.get();
}

// True when file holds exactly size bytes of data, read from its start.
bool Holds(HANDLE file, const void* data, std::size_t size) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length) || static_cast<std::uint64_t>(length.QuadPart) != size)
    return false;
  const auto* expected = static_cast<const char*>(data);
  char* buffer = ScratchBlock();
  // One byte more than is left: a file that grew meanwhile shows.
  const auto want = static_cast<DWORD>(std::min<std::size_t>(Chunk, size + 1));
  for (std::size_t at = 0;;) {
    const std::int64_t n = ReadSome(file, buffer, want);
    if (n < 0 || static_cast<std::size_t>(n) > size - at) return false;
    if (n == 0) return at == size;
    if (std::memcmp(buffer, expected + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
}

// True when the two files hold the same bytes.
bool SameContent(HANDLE a, HANDLE b) {
  LARGE_INTEGER sa{}, sb{};
  if (!::GetFileSizeEx(a, &sa) || !::GetFileSizeEx(b, &sb) || sa.QuadPart != sb.QuadPart)
    return false;
  constexpr DWORD Half = Chunk / 2;
  char* left = ScratchBlock();
  char* right = left + Half;
  for (;;) {
    const std::int64_t n = ReadSome(a, left, Half);
    const std::int64_t m = ReadSome(b, right, Half);
    if (n < 0 || n != m || std::memcmp(left, right, static_cast<std::size_t>(n)) != 0) return false;
    if (n == 0) return true;
  }
}

// True when backup names a regular file, not a link, that is another file than old and holds
// what old holds.
bool BackUpHolds(const std::string& backup, const std::wstring& old) {
  const auto wide = Utf16Name(backup);
  if (old.empty() || !wide || wide->empty()) return false;
  const UniqueHandle copy(::CreateFileW(wide->c_str(), GENERIC_READ, ShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const UniqueHandle file(::CreateFileW(old.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!copy.Valid() || !file.Valid() || !IsDiskFile(copy.Get()) ||
      (::GetFileAttributesW(wide->c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      IdentityOf(copy.Get()) == IdentityOf(file.Get()))
    return false;
  return SameContent(copy.Get(), file.Get());
}

std::string CreateErrorText(const std::string& name) {
  return SubstituteArg(CreateError, name);
}

// The file on disk may not hold what was written: say so, and where the old content is. Only a
// backup known to hold the file as it was just before this write (old) is named.
std::string NotWrittenText(const std::string& name, const std::string& backup,
                           const std::wstring& old) {
  std::string text = SubstituteArg(NotWritten, name);
  if (BackUpHolds(backup, old)) text += "\n" + SubstituteArg(OldInBackUp, backup);
  return text;
}

// What was written is read back through a handle of its own before success is reported;
// written, when asked for, is what the file is before it is read back.
void CheckWritten(const std::string& name, const std::wstring& target, const void* data,
                  std::size_t size, const std::string& backup, const std::wstring& old,
                  std::optional<FileIdentity>* written) {
  const UniqueHandle fresh(::CreateFileW(target.c_str(), GENERIC_READ, ShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (written != nullptr && fresh.Valid()) *written = StatHandle(fresh.Get());
  if (!g_read_back || (fresh.Valid() && Holds(fresh.Get(), data, size))) return;
  if (written != nullptr) written->reset();
  throw standin::EWriteError(NotWrittenText(name, backup, old));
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

// Every temporary file here has a name from the start: the switch has nothing to choose, and is
// only kept to be told.
void ForceNamedTemporaryFiles(bool on) {
  g_named_only = on;
}

bool NamedTemporaryFilesForced() {
  return g_named_only;
}

void SkipReadBack(bool on) {
  g_read_back = !on;
}

// Windows has no exchange of two names: ExchangeFiles always answers Unsupported.
void ForceNoExchange(bool) {}

bool CopyWholeFile(const std::string& source, const std::string& target, bool) {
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
    const UniqueHandle there = OpenAttributes(*to, link);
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

  ClearLeftovers(folder, base);
  Temp temp;
  if (!OpenTemp(temp, folder, base) || !CopyContent(in.Get(), temp.File.Get()) || !Complete(temp))
    return false;
  Aside aside;
  const Published published = Publish(temp, *to, replace, aside.Path);
  if (published == Published::Lost) aside.Path.clear();  // the old file stays whole, aside
  return published == Published::Done;
}

Result CanReplace(const std::string& name) {
  const auto refused = [&name](SystemCause cause, DWORD error = 0) {
    const int code = static_cast<int>(error);
    return Result::Failed(cause, code, WithReason(CreateErrorText(name), cause, code));
  };
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return refused(SystemCause::NotFound);
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
      return refused(CauseOfSystemError(static_cast<int>(error)), error);
    return {};  // a new file: its folder says yes or no when it is made
  }
  const std::wstring target = RealTarget(*wide, attributes);
  if (target.empty()) return refused(SystemCause::Refused);
  const DWORD own = ::GetFileAttributesW(target.c_str());
  if (own == INVALID_FILE_ATTRIBUTES || (own & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return refused(SystemCause::Refused);
  if ((own & FILE_ATTRIBUTE_READONLY) != 0) return refused(SystemCause::ReadOnlyFile);
  // Opened for writing as every other program shares it: a program that holds it open without
  // sharing it, a write-protected medium or an access list that refuses us answers here.
  const UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    return refused(CauseOfSystemError(static_cast<int>(error)), error);
  }
  if (!IsDiskFile(file.Get())) return refused(SystemCause::Refused);
  return {};
}

void BeforeRenameForTests(std::function<void()>) {}

void ReplaceFileOrThrow(const std::string& name, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result) {
  // What another program writes in the last moment is not caught here: ReplaceFileW takes the
  // old file away with its name.
  AtomicReplaceFile(name, data, size, policy.Backup, &result.Written);
}

void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup, std::optional<FileIdentity>* written) {
  const auto cannot_create = [&name] { return standin::EFCreateError(CreateErrorText(name)); };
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
    const UniqueHandle old = OpenAttributes(target, true);
    if (!old.Valid() || !IsDiskFile(old.Get())) throw cannot_create();
    if ((::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
      throw standin::EFCreateError(CreateErrorText(name), SystemCause::ReadOnlyFile, 0);
  }

  ClearLeftovers(folder, base);
  Temp temp;
  if (!OpenTemp(temp, folder, base)) throw cannot_create();
  if (!WriteAll(temp.File.Get(), data, size) || !Complete(temp))
    throw standin::EWriteError(WriteError);
  Aside aside;
  switch (Publish(temp, target, exists, aside.Path)) {
    case Published::Failed:
      throw cannot_create();
    case Published::Lost:
      // The old file stays aside, whole: it is not taken away here.
      throw standin::EWriteError(NotWrittenText(name, backup, std::exchange(aside.Path, {})));
    case Published::Unconfirmed:
      throw standin::EWriteError(SubstituteArg(UnconfirmedText, name));
    case Published::Done:
      CheckWritten(name, target, data, size, backup, aside.Path, written);
      return;
  }
}

ExchangeResult ExchangeFiles(const std::string&, const std::string&) {
  // No call of Windows swaps two names in one step (ReplaceFileW is two renames, and leaves a
  // moment in which one name stands for nothing): the caller takes a third name instead.
  return ExchangeResult::Unsupported;
}

void CreateNewFile(const std::string& name, const void* data, std::size_t size,
                   unsigned permissions, const std::optional<FileOwner>&) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) throw standin::EFCreateError(CreateErrorText(name));
  const std::wstring folder = FolderPart(*wide), base = BasePart(*wide);
  if (!UsableBase(base)) throw standin::EFCreateError(CreateErrorText(name));
  // Whole and flushed under a temporary name first: the name never stands for a part of it.
  ClearLeftovers(folder, base);
  Temp temp;
  if (!OpenTemp(temp, folder, base)) throw standin::EFCreateError(CreateErrorText(name));
  if (!WriteAll(temp.File.Get(), data, size) || !Complete(temp))
    throw standin::EWriteError(WriteError);
  // Windows keeps of the permission bits only whether the file may be written.
  if ((permissions & 0222) == 0 &&
      !::SetFileAttributesW(temp.Path.c_str(), FILE_ATTRIBUTE_READONLY))
    throw standin::EWriteError(WriteError);
  // Without MOVEFILE_REPLACE_EXISTING a taken name (a link included) stays as it is; written
  // through, the name is on disk when the call returns.
  if (!::MoveFileExW(temp.Path.c_str(), wide->c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::SetFileAttributesW(temp.Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    throw standin::EFCreateError(CreateErrorText(name), CauseOfSystemError(static_cast<int>(error)),
                                 static_cast<int>(error));
  }
  temp.Path.clear();
}

void ClearLeftoversOf(const std::string& name) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return;
  ClearLeftovers(FolderPart(*wide), BasePart(*wide));
}

bool RenameFile(const std::string& from, const std::string& to) {
  const auto source = Utf16Name(from), target = Utf16Name(to);
  // Written through: the call returns once the rename is on disk.
  return source && target && !source->empty() && !target->empty() &&
         ::MoveFileExW(source->c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// No file is held here past its read (see HeldFile): the held file's steps go by its name.
bool CopyHeldFile(const HeldFile& source, std::span<const std::uint8_t>, const std::string& target,
                  bool syncFolder) {
  return CopyWholeFile(source.Name(), target, syncFolder);
}

Result CanReplace(const HeldFile& file) {
  return CanReplace(file.Name());
}

void ReplaceHeldOrThrow(HeldFile& file, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result) {
  ReplaceFileOrThrow(file.Name(), data, size, policy, result);
}

}  // namespace velstora
