#include "platform/fileidentity.h"

#include <windows.h>

#include <vector>

#include "platform/handle_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {

namespace {

// FILETIME counts 100 ns from 1601; ours counts from 1970 as on the other systems.
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t SecondsFrom1601To1970 = 11'644'473'600;

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& name) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return std::nullopt;
  // Shared with every other user of the file, so that asking never makes a writer fail.
  const UniqueHandle file(::CreateFileW(wide->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;

  std::uint64_t hash = HashSeed;
  std::vector<unsigned char> block(1 << 16);
  std::int64_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return std::nullopt;
    if (got == 0) break;
    hash = HashBytes(block.data(), got, hash);
    total += got;
  }

  const std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  FileIdentity id;
  id.Device = info.dwVolumeSerialNumber;
  id.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.Size = total;
  id.ModifiedSeconds = ticks / TicksPerSecond - SecondsFrom1601To1970;
  id.ModifiedNanoseconds = (ticks % TicksPerSecond) * 100;
  id.ContentHash = hash;
  return id;
}

}  // namespace velstora
