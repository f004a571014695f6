#pragma once

#include <cstddef>
#include <string>

namespace velstora {

// Copies source over target, replacing an existing target. False when the source is missing or
// unreadable, the target cannot be written, or both name the same file; then no file changes
// except, at worst, a target that could not be fully written.
bool CopyFile(const std::string& source, const std::string& target);

// Removes the file; false when it could not be removed.
bool DeleteFile(const std::string& name);

// Replaces the file atomically with size bytes of data: a temporary file beside the real target
// (a symbolic link is followed), written in full, synced, renamed over it, folder synced. The
// target's permission bits are kept. Throws EFCreateError (text with the name as given) when the
// file cannot be created there, EWriteError when writing or syncing fails; on failure the
// temporary file is removed and the target is untouched.
void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size);

}  // namespace velstora
