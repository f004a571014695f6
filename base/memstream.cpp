/*
 * Keeps the content in a heap block that may be larger than FSize, with the capacity tracked apart
 * from the size. Write grows the block through Reserve, which gets its memory from Allocate; both
 * refusals there surface as EStreamError. A second block, the spare, lets RestoreBeforeLoad undo a
 * load by swapping.
 */
#include "base/memstream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/exceptions.h"
#include "base/texts.h"

namespace standin {

namespace {}  // namespace

std::unique_ptr<std::byte[]> TMemoryStream::Allocate(int64_t size) {
  if (size > TMemoryStream::MaxSize) throw EStreamError(basetexts::OutOfMemory);
  // Left uninitialised: the caller fills every byte it will ever expose.
  std::unique_ptr<std::byte[]> block(new (std::nothrow) std::byte[static_cast<std::size_t>(size)]);
  if (!block && size > 0) throw EStreamError(basetexts::OutOfMemory);
  return block;
}

void TMemoryStream::RestoreBeforeLoad() {
  if (!FHasPrevious) return;
  // The undone content becomes the spare block, and the cleared flag makes a second call do
  // nothing.
  std::swap(FData, FSpare);
  std::swap(FSize, FSpareSize);
  std::swap(FCapacity, FSpareCapacity);
  FPosition = 0;
  FHasPrevious = false;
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
    if (end > MaxSize) throw EStreamError(basetexts::OutOfMemory);
    // Doubling keeps repeated small writes cheap: at capacity 100, an end of 130 reserves 200, an
    // end of 500 reserves 500. This comes before FSize changes, so a failed allocation leaves the
    // stream intact.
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
  // Allocated before FData is touched, since this may throw.
  auto block = Allocate(capacity);
  if (FSize > 0) std::memcpy(block.get(), FData.get(), static_cast<std::size_t>(FSize));
  FData = std::move(block);
  FCapacity = capacity;
}

}  // namespace standin
