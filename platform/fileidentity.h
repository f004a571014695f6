#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velstora {

// What a file was when it was read: which inode the name led to, its size, its modification and
// change times and a hash of its bytes. Two identities are equal only when all of them are.
// On Windows the inode is the volume's serial number and the file's index on it, the times its
// last write and change times (100 ns steps).
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  std::int64_t ChangedSeconds = 0;
  std::int64_t ChangedNanoseconds = 0;
  std::uint64_t ContentHash = 0;
  // Taken once the file's time stamps had settled: its change time lay before the clock's tick
  // at the moment of looking (two seconds before, where the file system may keep whole seconds
  // only). Any later change of the file then gives it another change time, so its status alone
  // tells whether it is still this file. Not part of the comparison.
  // Never on Windows: any writer of a file may set all of its time stamps there (SetFileTime,
  // SetFileInformationByHandle, the change time included), and file systems stamp from a clock
  // that moves in steps of milliseconds (FAT's in two seconds), or only when the file is closed.
  // A status there never proves the content unchanged: its hash always decides.
  bool Settled = false;

  // The same inode, size and time stamps: what can be told without reading the file.
  bool SameStatus(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModifiedSeconds == other.ModifiedSeconds &&
           ModifiedNanoseconds == other.ModifiedNanoseconds &&
           ChangedSeconds == other.ChangedSeconds && ChangedNanoseconds == other.ChangedNanoseconds;
  }
  bool operator==(const FileIdentity& other) const {
    return SameStatus(other) && ContentHash == other.ContentHash;
  }
};

// The identity of the file the name leads to now (links followed); nullopt when it cannot be
// opened and read as a regular file.
std::optional<FileIdentity> IdentifyFile(const std::string& name);

// The identity of the file the name leads to, without reading it (Windows opens it for its
// attributes alone, in no one's way): ContentHash is left 0 for the caller to fill from bytes it
// holds. nullopt when it is no regular file.
std::optional<FileIdentity> StatFile(const std::string& name);

// The identity of an open file, as StatFile; nullopt when fd is no regular file. On Windows fd is
// a descriptor of the C runtime, and the identity that of its file.
std::optional<FileIdentity> StatOpenFile(int fd);

// True when name still leads to the file that was: by its status alone when then was settled,
// else by reading and hashing it.
bool StillTheFile(const std::string& name, const FileIdentity& then);

}  // namespace velstora
