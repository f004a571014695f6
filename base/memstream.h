#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velstora {
struct FileIdentity;
class HeldFile;
}  // namespace velstora

namespace standin {

// A growable block of bytes in one piece with one current position. Failures throw the stream
// exceptions of base/exceptions.h; a failed call leaves the stream as it was.
class TMemoryStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  // Replaces the content by the whole regular file name (EFOpenError, EReadError, EStreamError).
  // The content it replaced is kept aside until the next load, whose block it becomes, so that
  // loading a file of the same size again takes no fresh memory.
  void LoadFromFile(const std::string& name);
  // The same from a file held open (name: the one it was opened by, for the texts).
  void LoadFromFile(const std::string& name, velstora::HeldFile& file);
  // Puts back the content that the last successful load replaced; nothing when none is kept.
  void RestoreBeforeLoad();
  // Replaces the file name by the whole content, as velstora::AtomicReplaceFile does; backup
  // names the whole copy of the file that a write in place waits for, written receives what the
  // file was before it was read back (EFCreateError, EWriteError).
  void SaveToFile(const std::string& name, const std::string& backup = {},
                  std::optional<velstora::FileIdentity>* written = nullptr) const;

  // Sets the position, counted from the beginning; any value, even outside the content.
  int64_t Seek(int64_t position);
  int64_t Position() const { return FPosition; }
  // Copies at most count bytes from the position on and returns how many; nothing when the
  // position lies outside the content.
  int32_t Read(void* buffer, int32_t count);
  // Copies count bytes to the position, growing the content when they reach past its end (the
  // gap, if any, is zero). Nothing at a negative position. Returns the bytes written.
  int32_t Write(const void* buffer, int32_t count);

  int64_t Size() const { return FSize; }
  const std::byte* Memory() const { return FData.get(); }
  void Clear();

  // The content never grows past what a signed 32-bit size can tell.
  static constexpr int64_t MaxSize = INT32_MAX;

 private:
  static std::unique_ptr<std::byte[]> Allocate(int64_t size);
  // The load of both LoadFromFile, from a file open for reading.
  template <typename File>
  void Load(const std::string& name, File& file);
  void Reserve(int64_t capacity);

  std::unique_ptr<std::byte[]> FData;
  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FPosition = 0;
  // What the last load replaced (FHasPrevious), or a block for the next load to reuse.
  std::unique_ptr<std::byte[]> FSpare;
  int64_t FSpareSize = 0;
  int64_t FSpareCapacity = 0;
  bool FHasPrevious = false;
};

}  // namespace standin
