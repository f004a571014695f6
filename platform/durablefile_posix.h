#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The durable-file steps in the system's terms, for the POSIX sources of this folder only. Every
// call returns 0 or the errno that says why it failed.
namespace velstora {

// Writes all size bytes, EINTR retried; a write that makes no progress counts as a full disk.
int WriteAll(int fd, const void* data, std::size_t size);

// Syncs the file, EINTR retried. Any other failure is final: the kernel may have dropped the
// pages it could not write, so a later sync that succeeds proves nothing, and no caller asks
// again.
int SyncFile(int fd);

// Makes the names made and removed in a folder durable. A folder that cannot be synced itself
// (a file system without folder syncs answers EINVAL; readable false: held as a path alone) has
// its whole file system synced through onSameFs instead; never after a sync that failed.
int SyncFolder(int folder, bool readable, int onSameFs);

// The result of close counts: some file systems report a failed write only here. The descriptor
// is gone either way, EINTR included.
int CloseChecked(int fd);

// Removes from folder every temporary name of base (of any base when base is empty) whose owner
// process is gone: what a writer killed between naming its file and the rename or link left.
void ClearLeftovers(int folder, const std::string& base);

// Gives the complete file at temporary name from the name to as well, never replacing a name
// that exists (EEXIST then), and takes the temporary name away; the folder is then synced (as
// SyncFolder does it).
int LinkNew(int folder, const std::string& from, const std::string& to, bool readable = true,
            int onSameFs = -1);

// A last part of a name that a file can have: not empty, "." or "..".
bool UsableBase(const std::string& base);

// The file that name finally stands for: symbolic links are followed one by one (a relative
// target is relative to its link's folder), so that the file, not the link, is replaced and the
// link stays a link. The last target need not exist. Empty on a loop or an unreadable link.
std::string RealTarget(std::string name);

// Opens a new temporary file beside base in folder, mode 0600 until its owner sets another;
// name receives its temporary name.
int OpenTemporary(int folder, const std::string& base, int& fd, std::string& name);

// Makes a new file name in folder holding size bytes of data, mode 0600, modified at the given
// time, and makes it durable. Unnamed until it is whole where the file system has such files, else
// under a temporary name linked to name: a name that is taken is never replaced (EEXIST), and
// however the process ends name is missing or whole.
int CreateNewAt(int folder, const std::string& name, const void* data, std::size_t size,
                std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace velstora
