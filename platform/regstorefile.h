#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/regformat.h"

namespace velstora {

// Larger store files are read only this far and never rewritten.
inline constexpr std::size_t kMaxRegistryFileSize = 4u << 20;

// The store file's name as the environment gives it; nullopt when no home can be found.
std::optional<std::string> RegistryStorePath();

struct RegStoreFile {
  RegStore Store;
  bool Whole = true;  // false when the file was larger than we read
};

// Reads what can be read of the file; a missing or unreadable file, or something other than a
// regular file at the name, reads as an empty store. Never blocks on a FIFO or device.
RegStoreFile LoadRegStoreFile(const std::string& name);

// The store at RegistryStorePath(), read once.
RegStore LoadCurrentRegStore();

// Under an exclusive lock on the store, reads it as it is now, lets change alter it and writes
// it back atomically; returns the store as written. Throws ERegistryException when the store
// cannot be locked, read whole or written; the file is then as it was.
RegStore RewriteRegStore(const std::function<void(RegStore&)>& change);

}  // namespace velstora
