#include "platform/heldfile.h"

#include <memory>

namespace velstora {

// Here the file is held only while it is read: a handle kept open would keep the game from
// writing its save. Every later step goes by the name.
struct HeldFile::THeld {
  std::string Name;
  std::unique_ptr<InputFile> Input;
  std::int64_t Size = 0;
  InputFile::Failure Why = InputFile::Failure::None;
  int Error = 0;
};

HeldFile::HeldFile(const std::string& name) : FHeld(std::make_unique<THeld>()) {
  FHeld->Name = name;
  FHeld->Input = std::make_unique<InputFile>(name);
  FHeld->Size = FHeld->Input->Size();
  FHeld->Why = FHeld->Input->Why();
  FHeld->Error = FHeld->Input->SystemError();
}

HeldFile::~HeldFile() = default;

bool HeldFile::Valid() const {
  return FHeld->Why == InputFile::Failure::None;
}

InputFile::Failure HeldFile::Why() const {
  return FHeld->Why;
}

int HeldFile::SystemError() const {
  return FHeld->Error;
}

const std::string& HeldFile::Name() const {
  return FHeld->Name;
}

std::int64_t HeldFile::Size() const {
  return FHeld->Size;
}

std::int64_t HeldFile::Read(void* buffer, std::size_t count) {
  return FHeld->Input ? FHeld->Input->Read(buffer, count) : -1;
}

void HeldFile::EndOfRead() {
  FHeld->Input.reset();
}

std::optional<FileIdentity> HeldFile::Status(bool) const {
  return Valid() ? StatFile(FHeld->Name) : std::nullopt;
}

std::optional<FileIdentity> HeldFile::NameStatus() const {
  return StatFile(FHeld->Name);
}

bool HeldFile::AtName() const {
  return Valid();
}

Result HeldFile::ReadAll(FileContent& content) const {
  return ReadRegularFile(FHeld->Name, content);
}

std::optional<std::string> HeldFile::RealPath() const {
  return velstora::RealPath(FHeld->Name);
}

}  // namespace velstora
