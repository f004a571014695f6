#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fileidentity.h"
#include "platform/fileops_testhelper.h"
#include "platform/heldfile.h"
#include "platform/nameexists.h"
#include "platform/result.h"

namespace velstora {

// Below, as the POSIX build keeps it. On Windows the same promises in the system's terms: the
// temporary file is flushed (FlushFileBuffers) and takes an existing file's place with
// ReplaceFileW, which keeps that file's attributes and security, or a new name's with
// MoveFileExW(MOVEFILE_WRITE_THROUGH); the replaced file is flushed, then read back. A link at the
// name is followed to its file (GetFinalPathNameByHandleW); a read-only file, or one that another
// program keeps open without sharing it, cannot be created. There is no write in place: what the
// replace cannot carry over, it refuses. Windows knows no append-only or immutable folder; a
// folder that refuses new names refuses the temporary one. A link there is a reparse point that
// stands for another name (a symbolic link, a junction); a file kept in the cloud or deduplicated
// is the file it seems. Names of two files are never exchanged in one step (ExchangeFiles answers
// Unsupported): callers take a third name, made with CREATE_NEW.

// Copies source over target, replacing an existing target. The copy goes to a temporary file in
// target's folder, every byte, synced, and is renamed over target, whose folder is then synced:
// until the rename the previous target is whole, and a symbolic or hard link at target is
// replaced by a regular file, its own target never opened for writing. The copy carries the
// source's mode bits (not the set-id ones), and its owner, group and extended attributes as far
// as the process may set them. The source is read through one descriptor of a regular file.
// False when the source is missing or no regular file, when both names are the same file, when
// target is a folder or another non-file, a file without any write bit (even for root) or one the
// process may not write, when target's folder keeps every name given in it (append-only or
// immutable: a temporary name could never go again), and when the copy cannot be written or made
// durable; no file changes then, except a target already replaced when only its folder's sync
// failed. Without syncFolder the copy's name is left for a later sync of its folder (a copy that
// is not the only durable one of its content); on Windows the name is written through anyway.
bool CopyWholeFile(const std::string& source, const std::string& target, bool syncFolder = true);
// CopyWholeFile of the held file, whose content as it is now the caller holds in content: the
// copy is written from those bytes, and carries the held file's mode, owner, group and
// attributes. The source's name is not looked at again. On Windows: CopyWholeFile by its name.
bool CopyHeldFile(const HeldFile& source, std::span<const std::uint8_t> content,
                  const std::string& target, bool syncFolder = true);

// What a name itself stands for, a link not followed. On Windows the node is the volume's serial
// number and the file's index, and the permissions 0666, or 0444 for a read-only file.
// Who owns a file, as POSIX numbers them.
struct FileOwner {
  std::uint32_t User = 0;
  std::uint32_t Group = 0;
};

struct NameStatus {
  enum class Kind { File, Link, Other } What = Kind::Other;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  unsigned Permissions = 0;  // the mode's permission bits
  // A file with a write bit that the process may write: a file without any write bit counts as
  // read-only even for root.
  bool Writable = false;
  std::optional<FileOwner> Owner;  // none on Windows, whose files carry an access list instead

  bool SameNode(const FileIdentity& id) const { return Device == id.Device && Inode == id.Inode; }
  bool SameNode(const NameStatus& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
};
// nullopt when nothing has the name.
std::optional<NameStatus> LookAtName(const std::string& name);

// Removes the file; false when it could not be removed.
bool RemoveFile(const std::string& name);

// Replaces the file with size bytes of data. Promised on success: the file (the one a symbolic
// link names; the link stays a link) holds exactly data, it is on disk under its name, and a
// fresh read of it gave data back.
//
// As a rule the new content goes to a temporary file in that file's folder, written in full and
// synced, with the old file's mode, owner, group and every extended attribute (POSIX ACLs among
// them), and is renamed over it; the folder is synced (the whole file system where the folder
// cannot be opened, as a write-only one). A hard-linked file gets a new inode; its other names
// keep the old content. Where the new inode cannot carry all of that (another user's file, written
// through its group or an ACL), or where its folder takes no new file (a writable file in a folder
// the process may not write), the file is written in place instead, and only when backup names a
// whole, durable copy of its current content (another file, anywhere); else nothing is written.
//
// Throws EFCreateError ("cannot create", the name as given) when the file cannot be replaced
// there (no folder, read-only, no regular file, an append-only or immutable folder, in place
// without a backup) and nothing changed;
// EWriteError with the write text when writing or syncing the temporary file failed and nothing
// changed; EWriteError with a text of its own when the file was replaced but its arrival on disk
// could not be confirmed, and when the file on disk may not hold data (an in-place write failed,
// or the read back differed), naming backup only when it holds the file as it was just before
// this write. The temporary file never stays. Names up to the system's limits work: the
// temporary name is cut to fit beside the file.
//
// written, when given, receives the file's identity as it was looked at just before it was read
// back (ContentHash left 0): any change after that look was either caught by the read back or
// shows in the file's status, once that is settled.
void AtomicReplaceFile(const std::string& name, const void* data, std::size_t size,
                       const std::string& backup = {},
                       std::optional<FileIdentity>* written = nullptr);

// How ReplaceDurably goes about one write.
struct ReplacePolicy {
  // A whole, durable copy of the file as it is, for a write that has to go into the file itself
  // and for the text of a write that went wrong; empty: none.
  std::string Backup;
  // The hash of what the caller last saw in the file. The file that the rename replaces is read
  // once more after it, through the descriptor kept open on it: another program's write in the
  // last moment before the rename comes back as Overtaken instead of being lost.
  std::optional<std::uint64_t> ExpectedHash;
};

struct ReplaceResult : Result {
  // The file as it was looked at just before it was read back (as AtomicReplaceFile's written).
  std::optional<FileIdentity> Written;
  // What the replaced file held after the rename when that was not ExpectedHash's content.
  std::optional<std::vector<std::uint8_t>> Overtaken;
  // What the file system could not keep of the old file (its mode, where it keeps none): said
  // beside the success, never a failure. Empty when everything was kept.
  std::string Note;
};

// AtomicReplaceFile as one typed call: the failure's text is AtomicReplaceFile's message, and
// the reason in words on a line under it; Cause and SystemError say it for a program.
ReplaceResult ReplaceDurably(const std::string& name, std::span<const std::uint8_t> bytes,
                             const ReplacePolicy& policy);

// ReplaceDurably of the held file's name, its checks made on the held file and its folder: the
// name is looked at only by the rename and by the read back, whose file is then held instead
// (so that the next write starts from it). Where the held file has no folder held, or on Windows,
// as ReplaceDurably(file.Name()).
ReplaceResult ReplaceDurably(HeldFile& file, std::span<const std::uint8_t> bytes,
                             const ReplacePolicy& policy);

// Whether ReplaceDurably could replace name now, asked before anything is touched for the write: a
// read-only file (its mode, or Windows' read-only attribute), a read-only file system, a file
// another program holds open without sharing it, no regular file, or a folder that refuses the
// write are all said here. Nothing is written. A name that nothing has yet is Ok when its folder
// takes a new file.
Result CanReplace(const std::string& name);
// The same of the held file, asked of what is held (on Windows, by its name).
Result CanReplace(const HeldFile& file);

// Below ReplaceDurably, per system: AtomicReplaceFile with the policy, throwing as it does, filling
// result's Written, Overtaken and Note.
void ReplaceFileOrThrow(const std::string& name, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result);
void ReplaceHeldOrThrow(HeldFile& file, const void* data, std::size_t size,
                        const ReplacePolicy& policy, ReplaceResult& result);

enum class ExchangeResult {
  Exchanged,    // each name now stands for the other's file, and that is on disk
  Unconfirmed,  // exchanged, but the folder's sync failed
  Unsupported,  // the file system cannot exchange names (or they lie on two): nothing changed
  Failed,       // refused (a name missing, no permission ...): nothing changed
};

// Swaps the two names in one step of the kernel: no third name, nothing written through a link,
// and a crash at any moment leaves each file whole under one of the two names.
ExchangeResult ExchangeFiles(const std::string& first, const std::string& second);

// Creates name, which must not exist (a link there counts as existing and is never followed),
// with size bytes of data, those permission bits (on Windows: read-only when none of them lets
// anyone write) and, as far as the process may give it, owner; and makes it durable. The file is
// written whole and synced under a temporary name first and then linked to name, so name never
// stands for a file that is not complete. A file system that keeps no modes keeps its own (as
// long as it grants no more than asked). Throws EFCreateError when it cannot be created,
// EWriteError (nothing left behind) when it cannot be written.
void CreateNewFile(const std::string& name, const void* data, std::size_t size,
                   unsigned permissions, const std::optional<FileOwner>& owner = std::nullopt);

// Takes away the temporary names of name that writers killed before they gave it (only those of
// processes that are gone).
void ClearLeftoversOf(const std::string& name);

// Renames from over to (a link at to is replaced, not followed) and makes that durable; false
// when the rename failed (nothing changed) or could not be made durable. On Windows one
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), which refuses a read-only to.
bool RenameFile(const std::string& from, const std::string& to);

// Switches for tests and benchmarks; the program leaves them as they are. The first makes every
// replace and copy take the named temporary file, the fallback for file systems without unnamed
// ones. The second leaves out the read back, to price it.
void ForceNamedTemporaryFiles(bool on);
void SkipReadBack(bool on);
// Whether the first switch is on, for the other writers of new files to follow it.
bool NamedTemporaryFilesForced();
// Makes ExchangeFiles answer Unsupported, as a file system without the exchange does.
void ForceNoExchange(bool on);
// Called just before the rename that gives a replaced file's name to its new content (tests put
// another program's write there); empty: nothing.
void BeforeRenameForTests(std::function<void()> hook);

}  // namespace velstora
