#include "platform/inputfile.h"

#include <windows.h>

#include <algorithm>

#include "platform/utf16_win32.h"

namespace velstora {
namespace {

// A folder entry holds 255 UTF-16 units at most.
bool HasOverlongPart(const std::wstring& name) {
  constexpr std::size_t NameMax = 255;
  std::size_t part = 0;
  for (const wchar_t c : name) {
    part = (c == L'\\' || c == L'/') ? 0 : part + 1;
    if (part > NameMax) return true;
  }
  return false;
}

}  // namespace

InputFile::InputFile(const std::string& name) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) {
    Fail(Failure::NoSuchFile);
    return;
  }
  // Readers may share it; a writer at work makes the open fail, as the file is in use.
  const HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
        // The file systems answer a part longer than a name may be as an invalid or missing
        // name; the player is told what is wrong with it.
        Fail(HasOverlongPart(*wide) ? Failure::NameTooLong : Failure::NoSuchFile);
        break;
      case ERROR_ACCESS_DENIED:
        // A folder opened as a file is refused this way too.
        Fail((::GetFileAttributesW(wide->c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                     ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES
                 ? Failure::IsFolder
                 : Failure::NoPermission);
        break;
      case ERROR_FILENAME_EXCED_RANGE:
        Fail(Failure::NameTooLong);
        break;
      default:
        Fail(Failure::Other, static_cast<int>(error));
    }
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(file, &size)) {
    Fail((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Failure::IsFolder
                                                                 : Failure::NotRegularFile);
    ::CloseHandle(file);
    return;
  }
  FHandle = reinterpret_cast<std::intptr_t>(file);
  FSize = size.QuadPart;
}

InputFile::~InputFile() {
  if (Valid()) ::CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

std::int64_t InputFile::Read(void* buffer, std::size_t count) {
  if (!Valid()) return -1;
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min<std::size_t>(count, DWORD{1} << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(FHandle), buffer, want, &got, nullptr)) return -1;
  return got;
}

}  // namespace velstora
