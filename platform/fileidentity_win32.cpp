#include "platform/fileidentity_win32.h"

#include <io.h>
#include <windows.h>

#include <memory>

#include "base/hashbytes.h"
#include "platform/handle_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {
namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Shared with every other user of the file, so that asking never makes a writer fail; a link at
// the name is followed, as a write of that name would be.
UniqueHandle OpenShared(const std::string& name, DWORD access) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return {};
  return UniqueHandle(::CreateFileW(wide->c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

}  // namespace

std::optional<FileIdentity> StatHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return std::nullopt;
  FileIdentity id;
  id.Device = info.dwVolumeSerialNumber;
  id.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.Size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  SplitTicks(basic.LastWriteTime.QuadPart, id.ModifiedSeconds, id.ModifiedNanoseconds);
  SplitTicks(basic.ChangeTime.QuadPart, id.ChangedSeconds, id.ChangedNanoseconds);
  return id;
}

std::optional<FileIdentity> IdentifyFile(const std::string& name) {
  const UniqueHandle file = OpenShared(name, GENERIC_READ);
  if (!file.Valid()) return std::nullopt;
  auto id = StatHandle(file.Get());
  if (!id) return std::nullopt;

  // One block for the life of the thread: a check before every write should not allocate.
  constexpr DWORD BlockSize = 256 << 10;
  thread_local const std::unique_ptr<unsigned char[]> block(new unsigned char[BlockSize]);
  ContentHasher hasher;
  std::int64_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), block.get(), BlockSize, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    hasher.Add(block.get(), got);
    total += got;
  }
  id->Size = total;
  id->ContentHash = hasher.Value();
  return id;
}

std::optional<FileIdentity> StatFile(const std::string& name) {
  const UniqueHandle file = OpenShared(name, FILE_READ_ATTRIBUTES);
  if (!file.Valid()) return std::nullopt;
  return StatHandle(file.Get());
}

std::optional<FileIdentity> StatOpenFile(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  return StatHandle(handle);
}

bool StillTheFile(const std::string& name, const FileIdentity& then) {
  // Never settled here (see FileIdentity::Settled): the bytes decide.
  return IdentifyFile(name) == then;
}

}  // namespace velstora
