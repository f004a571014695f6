#include "platform/memstream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/inputfile.h"
#include "platform/result.h"

namespace {

constexpr const char* OpenError = "ﾌｧｲﾙ %s は開けません";
// Why, after the text above: what a player can mend.
constexpr const char* NoSuchFile = "そのファイルはありません";
constexpr const char* NoPermission = "読み込む権限がありません";
constexpr const char* IsFolder = "フォルダーです";
constexpr const char* NotRegularFile = "通常のファイルではありません";
constexpr const char* NameTooLong = "名前が長すぎます";
constexpr const char* HeldOpen = "他のプログラムが使っています";
constexpr const char* DeviceFailed = "ディスクからの読み込みに失敗しました";
constexpr const char* ReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
constexpr const char* OutOfMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";

[[noreturn]] void ThrowOpenError(const std::string& name, const std::string& reason) {
  throw EFOpenError(velstora::SubstituteArg(OpenError, name) + ": " + reason);
}

std::string Reason(const velstora::InputFile& file) {
  using Failure = velstora::InputFile::Failure;
  switch (file.Why()) {
    case Failure::NoSuchFile:
      return NoSuchFile;
    case Failure::NoPermission:
      return NoPermission;
    case Failure::IsFolder:
      return IsFolder;
    case Failure::NotRegularFile:
      return NotRegularFile;
    case Failure::NameTooLong:
      return NameTooLong;
    default:
      break;
  }
  switch (velstora::CauseOfSystemError(file.SystemError())) {
    case velstora::SystemCause::HeldOpen:
      return HeldOpen;
    case velstora::SystemCause::IoError:
      return DeviceFailed;
    default: {
      // The words are a sentence; here they follow a colon.
      std::string words = velstora::SystemErrorWords(file.SystemError());
      if (words.ends_with("。")) words.resize(words.size() - std::string_view("。").size());
      return words;
    }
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
  // A FIFO, a folder or a device is refused without waiting on it.
  velstora::InputFile file(name);
  if (!file.Valid()) ThrowOpenError(name, Reason(file));

  const int64_t size = file.Size();
  // The block the previous-but-one load left is reused when it is large enough.
  std::unique_ptr<std::byte[]> block;
  int64_t capacity = size;
  if (FSpare && FSpareCapacity >= size) {
    block = std::move(FSpare);
    capacity = FSpareCapacity;
    FHasPrevious = false;  // its content goes now
  } else {
    block = Allocate(size);
  }
  int64_t done = 0;
  while (done < size) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(size - done, 1 << 30));
    const int64_t got = file.Read(block.get() + done, want);
    if (got <= 0) {
      // An error, or the file shrank under us. The block stays for the next load; whatever it
      // held before is gone.
      FSpare = std::move(block);
      FSpareCapacity = capacity;
      FSpareSize = 0;
      FHasPrevious = false;
      throw EReadError(ReadError);
    }
    done += got;
  }
  // Only now the old content goes aside: a failed load leaves the stream as it was.
  FSpare = std::move(FData);
  FSpareCapacity = FCapacity;
  FSpareSize = FSize;
  FHasPrevious = true;
  FData = std::move(block);
  FSize = size;
  FCapacity = capacity;
  FPosition = 0;
}

void TMemoryStream::RestoreBeforeLoad() {
  if (!FHasPrevious) return;
  std::swap(FData, FSpare);
  std::swap(FSize, FSpareSize);
  std::swap(FCapacity, FSpareCapacity);
  FPosition = 0;
  FHasPrevious = false;
}

void TMemoryStream::SaveToFile(const std::string& name, const std::string& backup,
                               std::optional<velstora::FileIdentity>* written) const {
  velstora::AtomicReplaceFile(name, FData.get(), static_cast<std::size_t>(FSize), backup, written);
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
  FSpare.reset();
  FSize = FCapacity = FPosition = FSpareSize = FSpareCapacity = 0;
  FHasPrevious = false;
}

void TMemoryStream::Reserve(int64_t capacity) {
  auto block = Allocate(capacity);
  if (FSize > 0) std::memcpy(block.get(), FData.get(), static_cast<std::size_t>(FSize));
  FData = std::move(block);
  FCapacity = capacity;
}
