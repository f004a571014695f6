#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/fileidentity.h"
#include "platform/inputfile.h"
#include "platform/ownfolder.h"
#include "platform/result.h"

namespace velstora {

// A save held open from its read to its write, with the folder it lies in: the lock, the checks,
// the copies and the replace work from what is held, and the name is looked at again only to see
// that it still leads to this file. A link at the name is followed once, when the file is opened;
// then the file's own folder and last name are held (and the link is looked at, not the folder,
// to see where the name leads). Where the folder cannot be held (one we may not search, a name
// without a last part) every step goes by the name, as the plain calls do.
//
// On Windows a handle kept open would keep the game from writing its save, so the file is held
// only while it is read (EndOfRead closes it) and every later step goes by the name.
class HeldFile {
 public:
  // Opens the regular file name leads to for reading; a FIFO, a device or a folder is refused
  // without waiting on it, as InputFile refuses them.
  explicit HeldFile(const std::string& name);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Valid() const;
  // When not Valid(): why, and the system's error (as InputFile says them).
  InputFile::Failure Why() const;
  int SystemError() const;
  const std::string& Name() const;
  // Its size when it was opened.
  std::int64_t Size() const;
  // Up to count bytes from where the last read ended; 0 at the end, -1 on an error.
  std::int64_t Read(void* buffer, std::size_t count);
  // The first read is over: on Windows the file is let go here.
  void EndOfRead();

  // The held file's status now (ContentHash 0). With settle, a file of some megabytes whose
  // change time has not settled yet is given the few milliseconds until it has, which costs less
  // than reading it twice (never on Windows, where no status settles).
  std::optional<FileIdentity> Status(bool settle = false) const;
  // The status of what the name stands for now (ContentHash 0); nullopt for anything but a
  // regular file. One look at the name.
  std::optional<FileIdentity> NameStatus() const;
  // True when the name still leads to the held file: one look at the name.
  bool AtName() const;
  // All of the held file as it is now, from its start, and its modification time; into the
  // block content.Bytes has, when that is large enough.
  Result ReadAll(FileContent& content) const;
  // What RealPath(Name()) gives, from the held folder: the name itself is not looked at again.
  std::optional<std::string> RealPath() const;

  // What the system holds, for the platform's own sources.
  struct THeld;
  THeld& System() const { return *FHeld; }

 private:
  std::unique_ptr<THeld> FHeld;
};

}  // namespace velstora
