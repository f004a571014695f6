#pragma once

#include <cstddef>
#include <string>

// The durable replace for a writer that holds its folder open itself, for the POSIX sources of
// this folder only (the settings store).
namespace velstora {

// Replaces the name base in the held folder with size bytes of data, as AtomicReplaceFile does
// but for the name itself: a link there is replaced by the new file, never followed, and a new
// file is the user's alone (0600). A file there keeps its mode bits, owner, group and extended
// attributes; where they cannot be kept, or the name holds anything but a file we may write,
// nothing changes. Never written in place. Throws EFCreateError or EWriteError (shown names the
// file in the text); a replace whose folder's sync failed counts as done.
void ReplaceNameAt(int folder, const std::string& base, const std::string& shown, const void* data,
                   std::size_t size);

}  // namespace velstora
