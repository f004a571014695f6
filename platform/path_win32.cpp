/*
 * Splits path text into folder and name, and asks the system what an opened name really is. A
 * handle from OpenForAttributes can go to FinalPath, whose result WithoutLongPrefix then shortens.
 */
#include "platform/path_win32.h"

namespace velstora {

std::wstring FolderPart(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/");
  if (at != std::wstring::npos) return path.substr(0, at + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

std::wstring BasePart(const std::wstring& path) {
  // Cut at the folder part's length, so the two always join back to the path; one ending in a
  // separator gives an empty name.
  return path.substr(FolderPart(path).size());
}

std::wstring OpenableFolder(const std::wstring& folder_part) {
  if (folder_part.empty()) return L".";
  if (folder_part.back() == L':') return folder_part + L".";
  return folder_part;
}

HANDLE OpenForAttributes(const std::wstring& name, bool follow) {
  return ::CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

bool IsLink(HANDLE itself, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (itself == INVALID_HANDLE_VALUE || itself == nullptr ||
      !::GetFileInformationByHandleEx(itself, FileAttributeTagInfo, &tag, sizeof tag))
    return true;  // a reparse point that cannot be told: taken for a link
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return std::nullopt;
    // On success the length leaves out the final null; when the buffer is too small it counts it,
    // so it is never below the size.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::wstring WithoutLongPrefix(const std::wstring& path) {
  // Tested before the shorter prefix, which matches too; index 7 is the backslash after "UNC".
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace velstora
