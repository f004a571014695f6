#include "components/zebfileio.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/exceptions.h"
#include "base/memstream.h"
#include "components/zebbkup.h"

namespace {

// Offset + index in signed 32-bit arithmetic, wrapping as the machine does, without the
// undefined behaviour of a signed overflow.
int32_t Position(int32_t offset, int32_t index) {
  return static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(index));
}

}  // namespace

TZebFileDump::TZebFileDump(standin::TComponent* AOwner)
    : standin::TComponent(AOwner), FImage(std::make_unique<standin::TMemoryStream>()) {}

TZebFileDump::~TZebFileDump() = default;

bool TZebFileDump::Load() {
  return LoadWith([this] { FImage->LoadFromFile(FileName); });
}

bool TZebFileDump::Load(velstora::HeldFile& file) {
  return LoadWith([this, &file] { FImage->LoadFromFile(FileName, file); });
}

template <typename Loader>
bool TZebFileDump::LoadWith(const Loader& load) {
  try {
    load();
    return true;
  } catch (const standin::EStreamError& e) {
    ErrMsg = e.what();
    ErrReason = e.Reason();
    return false;
  } catch (const standin::Exception& e) {
    ErrMsg = e.what();
    ErrReason.clear();
    return false;
  }
}

bool TZebFileDump::Save() {
  try {
    // The backup that the editor makes before each write, named as TZebBackUpFile derives it from
    // this very name: a write that has to go into the file itself waits for a whole copy there,
    // and a write that went wrong names it when it holds the file as it was.
    FImage->SaveToFile(FileName, BackUpNameOf(FileName).value_or(std::string()));
    return true;
  } catch (const standin::Exception& e) {
    ErrMsg = e.what();
    return false;
  }
}

namespace {

// The little-endian value of the n bytes at position; bytes outside the image count as 0.
uint32_t ReadBytes(standin::TMemoryStream& image, int32_t position, int n) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  image.Seek(position);
  image.Read(bytes, n);
  uint32_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void WriteBytes(standin::TMemoryStream& image, int32_t position, uint32_t value, int n) {
  unsigned char bytes[4];
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  image.Seek(position);
  image.Write(bytes, n);
}

}  // namespace

// The image is in memory, so a read has nothing to fail on; a write fails only when the image
// cannot grow, and then leaves it as it was.
int8_t TZebFileDump::ReadByte(int32_t index) {
  return static_cast<int8_t>(ReadBytes(*FImage, Position(Offset, index), 1));
}

uint16_t TZebFileDump::ReadWord(int32_t index) {
  return static_cast<uint16_t>(ReadBytes(*FImage, Position(Offset, index), 2));
}

int32_t TZebFileDump::ReadLong(int32_t index) {
  return static_cast<int32_t>(ReadBytes(*FImage, Position(Offset, index), 4));
}

int32_t TZebFileDump::ReadInt(int32_t index) {
  return ReadLong(index);
}

void TZebFileDump::WriteByte(uint8_t value, int32_t index) {
  try {
    WriteBytes(*FImage, Position(Offset, index), value, 1);
  } catch (const standin::Exception& e) {
    ErrMsg = e.what();
  }
}

void TZebFileDump::WriteWord(uint16_t value, int32_t index) {
  try {
    WriteBytes(*FImage, Position(Offset, index), value, 2);
  } catch (const standin::Exception& e) {
    ErrMsg = e.what();
  }
}

void TZebFileDump::WriteLong(int32_t value, int32_t index) {
  try {
    WriteBytes(*FImage, Position(Offset, index), static_cast<uint32_t>(value), 4);
  } catch (const standin::Exception& e) {
    ErrMsg = e.what();
  }
}

void TZebFileDump::WriteInt(int32_t value, int32_t index) {
  WriteLong(value, index);
}

int32_t TZebFileDump::GetSize() const {
  return static_cast<int32_t>(FImage->Size());
}

std::span<const uint8_t> TZebFileDump::Contents() const {
  return {reinterpret_cast<const uint8_t*>(FImage->Memory()),
          static_cast<std::size_t>(FImage->Size())};
}

void TZebFileDump::RestoreBeforeLoad() {
  FImage->RestoreBeforeLoad();
}

bool TZebFileDump::Assign(std::span<const uint8_t> bytes) {
  try {
    FImage->Clear();
    for (std::size_t at = 0; at < bytes.size();) {
      const auto piece = static_cast<int32_t>(
          std::min<std::size_t>(bytes.size() - at, static_cast<std::size_t>(INT32_MAX)));
      FImage->Seek(static_cast<int64_t>(at));
      FImage->Write(bytes.data() + at, piece);
      at += static_cast<std::size_t>(piece);
    }
    FImage->Seek(0);
    return true;
  } catch (const standin::Exception& e) {
    FImage->Clear();
    ErrMsg = e.what();
    ErrReason.clear();
    return false;
  }
}

std::vector<uint8_t> TZebFileDump::Bytes() const {
  const auto* first = reinterpret_cast<const uint8_t*>(FImage->Memory());
  return std::vector<uint8_t>(first, first + FImage->Size());
}
