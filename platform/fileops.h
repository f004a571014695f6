#pragma once

#include <cstddef>
#include <string>

namespace velstora {

// Below, as the POSIX build keeps it. On Windows the same promises in the system's terms: the
// temporary file is flushed (FlushFileBuffers) and takes an existing file's place with
// ReplaceFileW, which keeps that file's attributes and security, or a new name's with
// MoveFileExW(MOVEFILE_WRITE_THROUGH); the replaced file is flushed, then read back. A link at the
// name is followed to its file (GetFinalPathNameByHandleW); a read-only file, or one that another
// program keeps open without sharing it, cannot be created. There is no write in place: what the
// replace cannot carry over, it refuses.

// Copies source over target, replacing an existing target. The copy goes to a temporary file in
// target's folder, every byte, synced, and is renamed over target, whose folder is then synced:
// until the rename the previous target is whole, and a symbolic or hard link at target is
// replaced by a regular file, its own target never opened for writing. The copy carries the
// source's mode bits (not the set-id ones), and its owner, group and extended attributes as far
// as the process may set them. The source is read through one descriptor of a regular file.
// False when the source is missing or no regular file, when both names are the same file, when
// target is a folder or another non-file, a file without any write bit (even for root) or one the
// process may not write, and when the copy cannot be written or made durable; no file changes
// then, except a target already replaced when only its folder's sync failed.
bool CopyFile(const std::string& source, const std::string& target);

// Removes the file; false when it could not be removed.
bool DeleteFile(const std::string& name);

// Replaces the file with size bytes of data. Promised on success: the file (the one a symbolic
// link names; the link stays a link) holds exactly data, it is on disk under its name, and a
// fresh read of it gave data back.
//
// As a rule the new content goes to a temporary file in that file's folder, written in full and
// synced, with the old file's mode, owner, group and every extended attribute (POSIX ACLs among
// them), and is renamed over it; the folder is synced (the whole file system where the folder
// cannot be opened, as a write-only one). A hard-linked file gets a new inode; its other names
// keep the old content. Where the new inode cannot carry all of that (another user's file, written
// through its group or an ACL), the file is written in place instead, and only when backup names a
// whole, durable copy of its current content; else nothing is written.
//
// Throws EFCreateError ("cannot create", the name as given) when the file cannot be replaced
// there (no folder, read-only, no regular file, in place without a backup) and nothing changed;
// EWriteError with the write text when writing or syncing the temporary file failed and nothing
// changed; EWriteError with a text of its own when the file was replaced but its arrival on disk
// could not be confirmed, and when the file on disk may not hold data (an in-place write failed,
// or the read back differed), naming backup when it exists. The temporary file never stays.
void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup = {});

// Switches for tests and benchmarks; the program leaves them as they are. The first makes every
// replace and copy take the named temporary file, the fallback for file systems without unnamed
// ones. The second leaves out the read back, to price it.
void ForceNamedTemporaryFiles(bool on);
void SkipReadBack(bool on);

}  // namespace velstora
