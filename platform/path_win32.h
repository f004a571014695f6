#pragma once

#include <windows.h>

#include <optional>
#include <string>

// For the Win32 sources of this folder only.
namespace velstora {

// The folder part of a path with its last separator ("C:\GAME\"), the drive of "C:NAME", or
// nothing: a name beside it is the folder part and the name joined.
std::wstring FolderPart(const std::wstring& path);
std::wstring BasePart(const std::wstring& path);

// The folder part as a name that opens that folder: "." for none, "C:." for a drive's own.
std::wstring OpenableFolder(const std::wstring& folder_part);

// Opened for its attributes only, never in anybody's way; folders too. follow says whether a link
// at the name stands for what it leads to or for itself.
HANDLE OpenForAttributes(const std::wstring& name, bool follow);

// A link is a reparse point that stands for another name (a symbolic link, a junction); other
// reparse points (a file kept in the cloud, a deduplicated one) are the files they seem. itself:
// the name opened without following it, attributes: the name's own.
bool IsLink(HANDLE itself, DWORD attributes);

// The path of an open file or folder from its volume's root, as the system resolved it (links,
// "." and ".." gone, each part spelled as on disk), with the "\\?\" prefix it gives.
std::optional<std::wstring> FinalPath(HANDLE file);

// A final path as a person writes it: "\\?\C:\x" as "C:\x", "\\?\UNC\host\share" as
// "\\host\share".
std::wstring WithoutLongPrefix(const std::wstring& path);

}  // namespace velstora
