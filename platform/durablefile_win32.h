#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// The durable-file steps in Windows' terms, for the Win32 sources of this folder only.
namespace velstora {

// Writes all size bytes; false with GetLastError() saying why (a write that makes no progress
// counts as a full disk).
bool WriteAll(HANDLE file, const void* data, std::size_t size);

// A new temporary name beside base in folder (a folder part, its separator optional), in the
// one scheme of every writer, cut to fit a folder entry and, where the folder allows, MAX_PATH.
std::wstring TemporaryPath(const std::wstring& folder, const std::wstring& base);

// Removes from folder every temporary name of base (of any base when base is empty) whose owner
// process is gone: what a writer killed between making its file and naming it left.
void ClearLeftovers(const std::wstring& folder, const std::wstring& base);

// Commits the names made and removed in folder with the folder's own flush, where the file system
// flushes folders (elsewhere there is nothing to do: names given by a move are written through).
// 0, or the system's error.
DWORD SyncFolder(const std::wstring& folder);

// Makes the new file name in folder holding size bytes of data, modified at the given time,
// complete and flushed under a temporary name before it has its name, and never in place of a
// name that is taken (ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS then). 0, or the system's error.
DWORD CreateNewIn(const std::wstring& folder, const std::wstring& name, const void* data,
                  std::size_t size, const FILETIME& modified);

}  // namespace velstora
