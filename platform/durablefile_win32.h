#pragma once

#include <windows.h>

#include <cstddef>

// The durable-file steps in Windows' terms, for the Win32 sources of this folder only.
namespace velstora {

// Writes all size bytes; false with GetLastError() saying why (a write that makes no progress
// counts as a full disk).
bool WriteAll(HANDLE file, const void* data, std::size_t size);

}  // namespace velstora
