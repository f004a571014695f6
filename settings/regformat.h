#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/foldedindex.h"

namespace velstora {

// The contents of a REGEDIT4 file: keys in file order, each with its values in file order. Parse
// takes any bytes. What it reads it writes back in one canonical form; what it cannot read
// (comments, values of a form it does not know, sections it cannot open) it keeps line for line
// in its place, so a rewrite loses nothing and Serialize always writes a file that reads back the
// same. A file without the REGEDIT4 header is not a store and reads as empty.
class RegStore {
 public:
  struct Value {
    std::string Name;  // empty for the default value "@"
    std::string Data;  // as after "=": dword:0000002a, "text", hex:01,02, hex(2):41,00
    bool operator==(const Value&) const = default;
  };
  // Lines kept as they stood, each ending in "\n"; they stand before the entry of index Before
  // (a value within a key, a key within the store), or after the last when Before is the count.
  struct Unread {
    std::size_t Before = 0;
    std::string Lines;
    bool operator==(const Unread&) const = default;
  };
  struct Key {
    std::string Path;  // with its root: HKEY_LOCAL_MACHINE\SOFTWARE\...
    std::vector<Value> Values;
    std::vector<Unread> Unreadable;  // lines within the key's section
    bool operator==(const Key&) const = default;
  };

  static RegStore Parse(std::string_view text);
  // What a reader of one key needs, in a fraction of Parse's time and memory: the key's values
  // and whether it exists, as Parse would give them. Nothing else is kept, so the result is for
  // reading only, never for writing back.
  static RegStore ParseKey(std::string_view text, std::string_view path);
  std::string Serialize() const;

  const std::vector<Key>& Keys() const { return FKeys; }
  // Lines outside any readable section: before the first one, or in a section we cannot open.
  const std::vector<Unread>& Unreadable() const { return FUnreadable; }
  bool operator==(const RegStore& other) const {
    return FKeys == other.FKeys && FUnreadable == other.FUnreadable;
  }

  // A key exists when it has a section of its own or one below it does.
  bool KeyExists(std::string_view path) const;
  const Value* FindValue(std::string_view path, std::string_view name) const;
  // Creates the key unless it exists; returns its path spelled as the store spells it.
  std::string CreateKey(std::string_view path);
  // Sets or replaces a value, creating the key when needed. A new value goes last in its key.
  void SetValue(std::string_view path, std::string_view name, std::string data);

 private:
  // Key paths as a tree of components, so that lookups and creation take time in proportion to
  // the path, however many keys the file holds.
  struct Node {
    std::string Spelled;                 // the component as first written
    std::optional<std::size_t> Section;  // index into FKeys
  };
  std::optional<std::size_t> FindNode(std::string_view path) const;
  std::size_t SectionFor(std::string_view path);
  void SetValueAt(std::size_t key, std::string_view name, std::string data);
  void Keep(std::optional<std::size_t> key, std::string_view lines);

  std::vector<Key> FKeys;
  std::vector<Unread> FUnreadable;
  std::vector<Node> FNodes = std::vector<Node>(1);  // FNodes[0] holds the roots
  FoldedIndex FChildren;                            // node within its parent node
  FoldedIndex FValues;                              // value within its key
};

// Every component non-empty, no control characters: HKEY_LOCAL_MACHINE\SOFTWARE\ZEB.
bool ValidKeyPath(std::string_view path);

// The number a dword value holds: "dword:" and one to eight hex digits, as REGEDIT reads it
// (dword:2a is 42); nullopt for anything else.
std::optional<std::uint32_t> ParseDword(std::string_view data);
// The canonical data of a dword: "dword:" and eight lower-case hex digits.
std::string DwordData(std::uint32_t value);

// The text a string value holds ("..." with \\ and \" escapes), or nullopt for other data.
std::optional<std::string> ParseString(std::string_view data);
// The data of a string value, or nullopt when the text holds characters a line cannot carry
// (control characters other than tab).
std::optional<std::string> StringData(std::string_view text);

}  // namespace velstora
