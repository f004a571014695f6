#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// A root of the key tree; only its name is stored.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Registry access, per user. Key paths and value names match without regard to case and keep the
// case they were created with.
//
// On Windows the real registry: both roots lead to HKEY_CURRENT_USER, as Windows itself
// redirects a legacy program's machine-wide writes, so SOFTWARE\ZEB\VELSTORA\UNIT1 lives in
// HKEY_CURRENT_USER\Software\ZEB\VELSTORA\UNIT1.
//
// Elsewhere one REGEDIT4 text file: ${XDG_CONFIG_HOME:-$HOME/.config}/velstora/registry.reg.
// Opening a key reads the file once; reads then answer from what was read, so a window's
// placement costs one read of the store. Every write reads the file again under a lock, replaces
// it atomically and keeps every other key and value, of whatever type, and lines it cannot read;
// reads after it see the store as written. A missing or damaged file never fails a read beyond
// the values that cannot be read.
class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Read when a key is opened; changing it leaves an open key as it is.
  HKEY RootKey = HKEY_CURRENT_USER;

  // Opens the key (relative to the open key, or to the root when none is open or the path starts
  // with a backslash). With canCreate, a missing key and any missing keys above it are created.
  // False, and no key open, when the key is missing and may not or cannot be created.
  bool OpenKey(const std::string& key, bool canCreate);

  // Throws ERegistryException when no key is open, the value is missing or not a REG_DWORD.
  int32_t ReadInteger(const std::string& name) const;
  // Throws ERegistryException when no key is open, the value is missing or not a REG_SZ.
  std::string ReadString(const std::string& name) const;

  // Store a REG_DWORD or a REG_SZ, replacing a value of that name of any type. Throw
  // ERegistryException when no key is open, the name or text cannot be stored (in the file:
  // control characters, which a line cannot carry) or the store cannot be written; the store is
  // then as it was.
  void WriteInteger(const std::string& name, int32_t value);
  void WriteString(const std::string& name, const std::string& value);
  // Stores REG_DWORDs in the given order as that many WriteInteger calls would, in one rewrite:
  // the store is read, parsed and written once. Throws as WriteInteger does, naming the first
  // value; nothing is stored then.
  void WriteIntegers(const std::vector<std::pair<std::string, int32_t>>& values);

  void CloseKey();

  // The full path of the open key ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }

 private:
  struct TOpenKey;  // what the system's store keeps of the open key
  std::unique_ptr<TOpenKey> FOpen;
  std::string FCurrentPath;
};

}  // namespace standin
