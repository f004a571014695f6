#include "platform/inputfile.h"

#include <windows.h>

#include <algorithm>

#include "platform/utf16_win32.h"

namespace velstora {

InputFile::InputFile(const std::string& name) {
  const auto wide = Utf16Name(name);
  if (!wide || wide->empty()) return;
  // Readers may share it; a writer at work makes the open fail, as the file is in use.
  const HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(file, &size)) {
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
