/*
 * Reads a name's kind, identity and write state through the Windows attribute calls, and deletes
 * names, refusing a name that does not convert to UTF-16 or converts to an empty one.
 */
#include "platform/fileops.h"

#include <windows.h>
// Ours is velstora::DeleteFile; the system's is called by its wide name.
#undef RemoveFile

#include <optional>

#include "platform/handle_win32.h"
#include "platform/path_win32.h"
#include "platform/utf16_win32.h"

namespace velstora {

std::optional<NameStatus> LookAtName(const std::string& name) {
  const auto wide = Utf16Name(name);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!wide || wide->empty() ||
      !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  const DWORD attributes = data.dwFileAttributes;
  NameStatus status;
  // The attributes may be readable while this open fails. A status is still returned then, but
  // device and inode are not filled in and a plain file is not marked File.
  const UniqueHandle itself(OpenForAttributes(*wide, false));
  if (itself.Valid()) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(itself.Get(), &info)) {
      status.Device = info.dwVolumeSerialNumber;
      // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32;
      // high 1 and low 2 give 0x100000002.
      status.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
  }
  if (IsLink(itself.Get(), attributes))
    status.What = NameStatus::Kind::Link;
  else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && itself.Valid() &&
           ::GetFileType(itself.Get()) == FILE_TYPE_DISK)
    status.What = NameStatus::Kind::File;
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.Permissions = read_only ? 0444 : 0666;
  status.Writable = !read_only;
  return status;
}

bool RemoveFile(const std::string& name) {
  const auto wide = Utf16Name(name);
  return wide && !wide->empty() && ::DeleteFileW(wide->c_str()) != 0;
}

}  // namespace velstora
