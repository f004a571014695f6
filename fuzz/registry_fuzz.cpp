// The registry store's format over any bytes, in memory: what Parse keeps, written back, reads
// back the same and is written the same; every key and value it read can be found and holds data
// of a form the readers take; reading one key alone gives what the whole store holds for it; and
// a write, in memory as TRegistry makes it, keeps every other key,
// value and unreadable line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/regformat.h"

namespace {

using velstora::RegStore;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "%s: ", what);
  for (unsigned char c : detail) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// Written back, the store reads back as itself and is written the same again.
void CheckRoundTrip(const RegStore& store, const char* what) {
  const std::string text = store.Serialize();
  const RegStore again = RegStore::Parse(text);
  if (!(again == store)) Fail(what, text);
  if (again.Serialize() != text) Fail("a written store is written otherwise", text);
}

// Each key can be found, each value is found by its name, and data that looks like a dword or a
// string reads as one and is in the form a write would give it.
void CheckKey(const RegStore& store, const RegStore::Key& key) {
  if (!store.KeyExists(key.Path)) Fail("a stored key is not found", key.Path);
  for (const RegStore::Value& value : key.Values) {
    if (store.FindValue(key.Path, value.Name) != &value) Fail("a value is not found", value.Name);
    if (value.Data.rfind("dword:", 0) == 0) {
      const auto dword = velstora::ParseDword(value.Data);
      if (!dword || velstora::DwordData(*dword) != value.Data) Fail("a dword reads", value.Data);
    } else if (!value.Data.empty() && value.Data.front() == '"') {
      const auto text = velstora::ParseString(value.Data);
      if (!text || velstora::StringData(*text) != value.Data) Fail("a string reads", value.Data);
    } else if (velstora::ParseDword(value.Data) || velstora::ParseString(value.Data)) {
      Fail("data of another type reads as a dword or string", value.Data);
    }
  }
}

// What ParseKey gives for path is what the whole store holds for it.
void CheckOneKey(std::string_view bytes, const RegStore& whole, const std::string& path) {
  const RegStore one = RegStore::ParseKey(bytes, path);
  if (one.KeyExists(path) != whole.KeyExists(path)) Fail("a key read alone exists otherwise", path);
  const RegStore::Key* all = nullptr;
  for (const RegStore::Key& key : whole.Keys())
    if (velstora::FoldedEqual(key.Path, path)) all = &key;
  const RegStore::Key* alone = nullptr;
  for (const RegStore::Key& key : one.Keys())
    if (velstora::FoldedEqual(key.Path, path)) alone = &key;
  if ((all == nullptr) != (alone == nullptr))
    Fail("a key read alone has a section otherwise", path);
  if (all != nullptr && all->Values != alone->Values)
    Fail("a key read alone holds otherwise", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const RegStore parsed = RegStore::Parse(bytes);
  CheckRoundTrip(parsed, "a written store reads back otherwise");
  for (const RegStore::Key& key : parsed.Keys()) CheckKey(parsed, key);

  // A reader of one key sees what the whole store holds for it: each key the store kept, the
  // keys above it, and the placement key.
  std::size_t checked = 0;
  for (const RegStore::Key& key : parsed.Keys()) {
    if (++checked > 16) break;
    CheckOneKey(bytes, parsed, key.Path);
    const std::size_t slash = key.Path.rfind('\\');
    if (slash != std::string::npos) CheckOneKey(bytes, parsed, key.Path.substr(0, slash));
  }
  CheckOneKey(bytes, parsed, "hkey_local_machine\\software\\zeb\\velstora\\unit1");

  // The writes the windows make: into the placement key, a dword and a string taken from the
  // input, under a name in other case. Everything else stays as it was.
  const std::string unit1 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
  RegStore written = parsed;
  const auto value = static_cast<uint32_t>(size * 2654435761u);
  written.SetValue(unit1, "top", velstora::DwordData(value));
  const auto text = velstora::StringData(bytes.substr(0, 64));
  if (text) written.SetValue(unit1, "LastFolder", *text);
  CheckRoundTrip(written, "a store after a write reads back otherwise");

  const RegStore::Value* top = written.FindValue(unit1, "TOP");
  if (top == nullptr || velstora::ParseDword(top->Data) != value) Fail("a written dword reads");
  if (text) {
    const RegStore::Value* folder = written.FindValue(unit1, "lastfolder");
    if (folder == nullptr || velstora::ParseString(folder->Data) != bytes.substr(0, 64))
      Fail("a written string reads", bytes.substr(0, 64));
  }
  if (!(written.Unreadable() == parsed.Unreadable())) Fail("a write changed unreadable lines");
  std::size_t changed = 0;
  for (std::size_t k = 0; k < parsed.Keys().size(); ++k) {
    const RegStore::Key& before = parsed.Keys()[k];
    const RegStore::Key& after = written.Keys()[k];
    if (before == after) continue;
    // Only the placement key, with its old values and lines first, in their places.
    if (++changed > 1 || after.Unreadable != before.Unreadable ||
        after.Values.size() < before.Values.size())
      Fail("a write changed another key", before.Path);
  }
  return 0;
}
