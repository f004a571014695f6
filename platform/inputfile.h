#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velstora {

// One regular file opened for reading by its name. Opening never blocks (a FIFO or a device put
// at the name is refused, not waited on); a folder or any other non-file is refused as well.
// On Windows other processes may go on reading the file meanwhile, but not writing it.
class InputFile {
 public:
  // Why an open failed, in the terms a player can act on.
  enum class Failure {
    None,
    NoSuchFile,
    NoPermission,
    IsFolder,
    NotRegularFile,
    NameTooLong,
    Other
  };

  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True when the name led to a regular file that is now open.
  bool Valid() const { return FHandle != Closed; }
  // Its size when it was opened.
  std::int64_t Size() const { return FSize; }
  // Up to count bytes from where the last read ended; 0 at the end, -1 on an error. An
  // interrupted read is asked again.
  std::int64_t Read(void* buffer, std::size_t count);
  // When not Valid(): why, and the system's own error number (for Failure::Other).
  Failure Why() const { return FWhy; }
  int SystemError() const { return FSystemError; }

 private:
  static constexpr std::intptr_t Closed = -1;
  std::intptr_t FHandle = Closed;  // the system's descriptor or handle
  std::int64_t FSize = 0;
  Failure FWhy = Failure::None;
  int FSystemError = 0;
  void Fail(Failure why, int error = 0) {
    FWhy = why;
    FSystemError = error;
  }
};

}  // namespace velstora
