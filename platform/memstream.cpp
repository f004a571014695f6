#include "platform/memstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/exceptions.h"
#include "platform/fd.h"
#include "platform/fileops.h"

namespace {

constexpr const char* OpenError = "ﾌｧｲﾙ %s は開けません";
// Why, after the text above: what a player can mend.
constexpr const char* NoSuchFile = "そのファイルはありません";
constexpr const char* NoPermission = "読み込む権限がありません";
constexpr const char* IsFolder = "フォルダーです";
constexpr const char* NotRegularFile = "通常のファイルではありません";
constexpr const char* NameTooLong = "名前が長すぎます";
constexpr const char* OtherSystemError = "システムエラー %s";
constexpr const char* ReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
constexpr const char* OutOfMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";

[[noreturn]] void ThrowOpenError(const std::string& name, const std::string& reason) {
  throw EFOpenError(velstora::SubstituteArg(OpenError, name) + ": " + reason);
}

std::string Reason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return NoSuchFile;
    case EACCES:
    case EPERM:
      return NoPermission;
    case EISDIR:
      return IsFolder;
    case ENAMETOOLONG:
      return NameTooLong;
    default:
      return velstora::SubstituteArg(OtherSystemError, std::to_string(error));
  }
}

std::unique_ptr<std::byte[]> Allocate(int64_t size) {
  if (size > TMemoryStream::MaxSize) throw EStreamError(OutOfMemory);
  // Left uninitialised: the caller fills every byte it will ever expose.
  std::unique_ptr<std::byte[]> block(new (std::nothrow) std::byte[static_cast<std::size_t>(size)]);
  if (!block && size > 0) throw EStreamError(OutOfMemory);
  return block;
}

}  // namespace

void TMemoryStream::LoadFromFile(const std::string& name) {
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below like any non-file.
  const velstora::UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.Valid()) ThrowOpenError(name, Reason(errno));
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) ThrowOpenError(name, Reason(errno));
  if (!S_ISREG(st.st_mode)) ThrowOpenError(name, S_ISDIR(st.st_mode) ? IsFolder : NotRegularFile);

  const int64_t size = st.st_size;
  auto block = Allocate(size);
  int64_t done = 0;
  while (done < size) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(size - done, 1 << 30));
    const ssize_t got = ::read(file.Get(), block.get() + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw EReadError(ReadError);  // an error, or the file shrank under us
    done += got;
  }
  // Only now the old content goes: a failed load leaves the stream as it was.
  FData = std::move(block);
  FSize = size;
  FCapacity = size;
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& name, const std::string& backup) const {
  velstora::AtomicReplaceFile(name, FData.get(), static_cast<std::size_t>(FSize), backup);
}

int64_t TMemoryStream::Seek(int64_t position) {
  FPosition = position;
  return FPosition;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, FSize - FPosition));
  std::memcpy(buffer, FData.get() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  const int64_t end = FPosition + count;
  if (end > FSize) {
    if (end > MaxSize) throw EStreamError(OutOfMemory);
    if (end > FCapacity) Reserve(std::max(end, std::min(FCapacity * 2, MaxSize)));
    // Bytes between the old end and the position are zero rather than left-over memory.
    if (FPosition > FSize)
      std::memset(FData.get() + FSize, 0, static_cast<std::size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FData.get() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

void TMemoryStream::Clear() {
  FData.reset();
  FSize = FCapacity = FPosition = 0;
}

void TMemoryStream::Reserve(int64_t capacity) {
  auto block = Allocate(capacity);
  if (FSize > 0) std::memcpy(block.get(), FData.get(), static_cast<std::size_t>(FSize));
  FData = std::move(block);
  FCapacity = capacity;
}
