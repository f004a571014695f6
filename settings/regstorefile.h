#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/regformat.h"

// The settings store of the POSIX build, behind TRegistry there; Windows has the registry.
namespace velstora {

// Larger store files are read only this far and never rewritten.
inline constexpr std::size_t MaxRegistryFileSize = 4u << 20;

// The store file's name as the environment gives it; nullopt when no home can be found.
std::optional<std::string> RegistryStorePath();

struct RegStoreText {
  std::string Text;
  bool Whole = true;  // false when the file was larger than we read
};

// Reads what can be read of the file, up to MaxRegistryFileSize; a missing or unreadable file,
// or something other than a regular file at the name, reads as empty. Never blocks on a FIFO or
// device.
RegStoreText ReadRegStoreText(const std::string& name);

struct RegStoreFile {
  RegStore Store;
  bool Whole = true;
};
RegStoreFile LoadRegStoreFile(const std::string& name);

// One key of the store at RegistryStorePath(), for reading (RegStore::ParseKey).
RegStore LoadRegStoreKey(std::string_view path);

// Under an exclusive lock on the store, reads it as it is now, lets change alter it and writes
// it back atomically; returns the store as written. The new file takes the name's place by a
// rename: a symbolic link at the name is replaced by it (what the link named is read, never
// written), and a store file keeps its mode bits, owner and group. Missing folders are made
// private to us. Throws ERegistryException when the store cannot be locked, read whole or
// written; the file is then as it was.
RegStore RewriteRegStore(const std::function<void(RegStore&)>& change);

}  // namespace velstora
