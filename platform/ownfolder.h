#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace velstora {

// A point in time as a file system keeps it.
struct FileTime {
  std::int64_t Seconds = 0;
  std::int64_t Nanoseconds = 0;

  bool operator==(const FileTime&) const = default;
};

// The user's folder for data that programs keep: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither tells. On Windows the local application data folder:
// %LOCALAPPDATA% when it is an absolute path, else the system's known folder of that name.
std::string UserDataFolder();

// The file name stands for, from the root, with every link, "." and ".." resolved. A name whose
// last part does not exist is its folder's real path and that part, so that a file deleted since
// still has one. Nullopt when the folder cannot be resolved.
std::optional<std::string> RealPath(const std::string& name);

// One name in a folder, as it is, links not followed.
struct FolderEntry {
  std::string Name;
  bool Regular = false;  // a plain file: no link, folder, device or FIFO
  std::int64_t Size = 0;
  FileTime Modified;
};

// The content and the time of a regular file, read in one piece.
struct FileContent {
  std::vector<std::uint8_t> Bytes;
  FileTime Modified;
};

// Reads the file name leads to (links followed: this is the file a write of that name replaces).
// Ok, or why not (its cause, the system's error and the words); Other for a folder, device or
// FIFO.
Result ReadRegularFile(const std::string& name, FileContent& content);

// A folder of the process's own user, held open, so that nothing done inside it can be turned
// elsewhere by a link planted on the way. Every call returns Ok or why it failed: its cause, the
// system's error and the words for it. The folders are the user's alone (0700), the files in them
// too (0600).
//
// On Windows the folders are held open without delete sharing, so that none of them can be
// renamed, removed or replaced by a link while it is in use, and a link (any reparse point) met
// below them is refused as here. Windows has no mode bits: a folder made here inherits the access
// list of the folder above, which in the user's profile (where the data folder lies) lets in the
// user, the system and the administrators only; nothing here tightens or checks an owner. A file
// is made under a temporary name and given its own with MoveFileExW, written through and never
// replacing an existing name.
class OwnFolder {
 public:
  OwnFolder();
  ~OwnFolder();
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;

  // Opens path, following links (where the user keeps his data is his to choose); with create,
  // missing folders on the way are made, mode 0700.
  Result Open(const std::string& path, bool create);

  // Opens the folder name inside parent, never through a link: Refused for a link, a file or a
  // folder of another user there (and for nothing else). A looser mode is
  // tightened to 0700. With create, a missing folder is made and its name made durable.
  Result OpenChild(const OwnFolder& parent, const std::string& name, bool create);

  // Makes a new file name holding size bytes of data, mode 0600, modified at the given time.
  // When this returns 0 the content and the name are on disk. A name that is taken (by anything,
  // a link included) is never replaced: Exists, and nothing changed. On another error name is
  // missing, or (when only the folder's sync failed) whole but not known to be on disk. However
  // the process ends, name is missing or whole, and no other name stays behind for long: a
  // temporary name left by a process that is gone goes with the next file made here under a
  // temporary name (where the file system has no unnamed files).
  Result WriteNewFile(const std::string& name, const void* data, std::size_t size,
                      const FileTime& modified) const;

  // Reads the regular file name, never through a link (Refused); Other for anything but a
  // file.
  Result ReadFile(const std::string& name, FileContent& content) const;

  // Every name in the folder but "." and "..".
  Result List(std::vector<FolderEntry>& entries) const;

  // Removes the file name (a link itself, never its target).
  Result Remove(const std::string& name) const;

  // Takes away the temporary names that writers killed here left (only those of processes that
  // are gone), whether or not anything is made here now.
  void ClearLeftovers() const;

  // Makes the names created and removed here durable.
  Result Sync() const;

  const std::string& Path() const { return FPath; }

 private:
  struct THeld;  // the folder as the system holds it open
  std::unique_ptr<THeld> FHeld;
  std::string FPath;
};

}  // namespace velstora
