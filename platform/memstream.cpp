#include "platform/memstream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/inputfile.h"

namespace {

constexpr const char* OpenError = "ﾌｧｲﾙ %s は開けません";
constexpr const char* ReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
constexpr const char* OutOfMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";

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
  if (!file.Valid()) throw EFOpenError(velstora::SubstituteArg(OpenError, name));

  const int64_t size = file.Size();
  auto block = Allocate(size);
  int64_t done = 0;
  while (done < size) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(size - done, 1 << 30));
    const int64_t got = file.Read(block.get() + done, want);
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
