// TMemoryStream's load from and save to a file: the system's files, so the platform's.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/exceptions.h"
#include "base/memstream.h"
#include "platform/fileidentity.h"
#include "platform/fileops.h"
#include "platform/filetexts.h"
#include "platform/heldfile.h"
#include "platform/inputfile.h"
#include "platform/result.h"

namespace standin {

namespace {

[[noreturn]] void ThrowOpenError(const std::string& name, const std::string& reason) {
  // The text stays exactly the contracted one; the reason travels beside it.
  throw EFOpenError(velstora::SubstituteArg(velstora::OpenErrorText, name), reason);
}

template <typename File>
std::string Reason(const File& file) {
  using Failure = velstora::InputFile::Failure;
  switch (file.Why()) {
    case Failure::NoSuchFile:
      return velstora::NoSuchFileReason;
    case Failure::NoPermission:
      return velstora::NoReadPermissionReason;
    case Failure::IsFolder:
      return velstora::IsFolderReason;
    case Failure::NotRegularFile:
      return velstora::NotRegularFileReason;
    case Failure::NameTooLong:
      return velstora::NameTooLongReason;
    default:
      break;
  }
  switch (velstora::CauseOfSystemError(file.SystemError())) {
    case velstora::SystemCause::HeldOpen:
      return velstora::HeldOpenReason;
    case velstora::SystemCause::IoError:
      return velstora::DeviceFailedReason;
    default: {
      return velstora::SystemErrorWords(file.SystemError());
    }
  }
}

}  // namespace

void TMemoryStream::LoadFromFile(const std::string& name) {
  // A FIFO, a folder or a device is refused without waiting on it.
  velstora::InputFile file(name);
  Load(name, file);
}

void TMemoryStream::LoadFromFile(const std::string& name, velstora::HeldFile& file) {
  Load(name, file);
}

template <typename File>
void TMemoryStream::Load(const std::string& name, File& file) {
  if (name.empty()) ThrowOpenError(name, velstora::NoNameReason);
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
      throw EReadError(velstora::ReadErrorText);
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

void TMemoryStream::SaveToFile(const std::string& name, const std::string& backup,
                               std::optional<velstora::FileIdentity>* written) const {
  velstora::AtomicReplaceFile(name, FData.get(), static_cast<std::size_t>(FSize), backup, written);
}

}  // namespace standin
