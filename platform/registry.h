#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/exceptions.h"

// A root of the key tree; only its name is stored.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Registry access over one REGEDIT4 text file, per user:
// ${XDG_CONFIG_HOME:-$HOME/.config}/velstora/registry.reg. Every call reads the file as it is now,
// so another process's writes are seen; every write replaces the file atomically under a lock and
// keeps every other key and value, of whatever type. Key paths and value names match without
// regard to case and keep the case they were created with. A missing or damaged file never fails a
// read beyond the values that cannot be read.
class TRegistry {
 public:
  TRegistry() = default;

  // Read when a key is opened; changing it leaves an open key as it is.
  HKEY RootKey = HKEY_CURRENT_USER;

  // Opens the key (relative to the open key, or to the root when none is open or the path starts
  // with a backslash). With canCreate, a missing key and any missing keys above it are created.
  // False, and no key open, when the key is missing and may not or cannot be created.
  bool OpenKey(const std::string& key, bool canCreate);

  // Throws ERegistryException when no key is open, the value is missing or not a REG_DWORD.
  int32_t ReadInteger(const std::string& name) const;

  // Stores a REG_DWORD, replacing a value of that name of any type. Throws ERegistryException
  // when no key is open or the store cannot be written; the file is then as it was.
  void WriteInteger(const std::string& name, int32_t value);

  void CloseKey();

  // The full path of the open key ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }

 private:
  std::string FCurrentPath;
};

namespace velstora {

// The contents of a REGEDIT4 file: keys in file order, each with its values in file order. Parse
// takes any bytes; what it cannot read is left out, so Serialize always writes a good file.
class RegStore {
 public:
  struct Value {
    std::string Name;  // empty for the default value "@"
    std::string Data;  // as after "=": dword:0000002a, "text", hex:01,02, hex(2):41,00
  };
  struct Key {
    std::string Path;  // with its root: HKEY_LOCAL_MACHINE\SOFTWARE\...
    std::vector<Value> Values;
  };

  static RegStore Parse(std::string_view text);
  std::string Serialize() const;

  const std::vector<Key>& Keys() const { return FKeys; }
  // A key exists when it has a section of its own or one below it does.
  bool KeyExists(std::string_view path) const;
  const Value* FindValue(std::string_view path, std::string_view name) const;
  // Creates the key unless it exists; returns its path spelled as the store spells it.
  std::string CreateKey(std::string_view path);
  // Sets or replaces a value, creating the key when needed.
  void SetValue(std::string_view path, std::string_view name, std::string data);

 private:
  // Key paths as a tree of folded components, so that lookups and creation take time in
  // proportion to the path, however many keys the file holds.
  struct Node {
    std::string Spelled;  // the component as first written
    std::unordered_map<std::string, std::size_t> Children;
    std::optional<std::size_t> Section;  // index into FKeys
  };
  std::optional<std::size_t> FindNode(std::string_view path) const;
  std::size_t SectionFor(std::string_view path);

  std::vector<Key> FKeys;
  std::vector<std::unordered_map<std::string, std::size_t>> FValueIndex;  // per key
  std::vector<Node> FNodes = std::vector<Node>(1);  // FNodes[0] holds the roots
};

// The bytes of a dword value ("dword:" and exactly eight hex digits), or nullopt.
std::optional<std::uint32_t> ParseDword(std::string_view data);

// Larger store files are read only this far and never rewritten.
inline constexpr std::size_t kMaxRegistryFileSize = 4u << 20;

// The store file's name as the environment gives it; nullopt when no home can be found.
std::optional<std::string> RegistryStorePath();

}  // namespace velstora
