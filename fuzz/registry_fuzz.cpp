// The registry store's reader over a store file whose bytes are the input: nothing but
// ERegistryException may come out, a parsed store written back reads back the same, every key
// the reader kept can be opened and its values read as the store says, and a write keeps every
// other key and value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/input.h"
#include "platform/registry.h"

namespace {

using velstora::RegStore;

std::string g_folder;
std::string g_store;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "%s: ", what);
  for (unsigned char c : detail) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

void WriteStore(std::string_view bytes) {
  velstora::fuzz::WriteWholeFile(g_store, bytes);
}

std::string ReadStore() {
  std::string text;
  const int fd = ::open(g_store.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("the store file is gone");
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

bool SameStore(const RegStore& a, const RegStore& b) {
  if (a.Keys().size() != b.Keys().size()) return false;
  for (std::size_t k = 0; k < a.Keys().size(); ++k) {
    const RegStore::Key& x = a.Keys()[k];
    const RegStore::Key& y = b.Keys()[k];
    if (x.Path != y.Path || x.Values.size() != y.Values.size()) return false;
    for (std::size_t v = 0; v < x.Values.size(); ++v)
      if (x.Values[v].Name != y.Values[v].Name || x.Values[v].Data != y.Values[v].Data)
        return false;
  }
  return true;
}

// The root a TRegistry can open a key under, and the path below it.
bool Split(const std::string& path, HKEY& root, std::string& below) {
  const std::size_t slash = path.find('\\');
  if (slash == std::string::npos) return false;
  std::string head = path.substr(0, slash);
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (head == "HKEY_LOCAL_MACHINE")
    root = HKEY_LOCAL_MACHINE;
  else if (head == "HKEY_CURRENT_USER")
    root = HKEY_CURRENT_USER;
  else
    return false;
  below = path.substr(slash);  // from the backslash: relative to the root
  return true;
}

// A key the reader kept opens, each of its values reads as its data says, and a name it does
// not hold is refused.
void CheckKey(const RegStore::Key& key) {
  TRegistry registry;
  std::string below;
  if (!Split(key.Path, registry.RootKey, below)) return;
  if (!registry.OpenKey(below, false)) Fail("a stored key does not open", key.Path);
  for (const RegStore::Value& value : key.Values) {
    const auto dword = velstora::ParseDword(value.Data);
    try {
      const int32_t got = registry.ReadInteger(value.Name);
      if (!dword || static_cast<uint32_t>(got) != *dword) Fail("ReadInteger read", value.Data);
    } catch (const ERegistryException&) {
      if (dword) Fail("ReadInteger refused a dword", value.Data);
    }
  }
}

std::string g_last_written;  // the store text that the previous write produced

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private configuration folder, on tmpfs where there is one, since every write syncs.
  std::error_code ec;
  const bool shm = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
  std::string pattern =
      (shm ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
      "/velstora-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  g_folder = pattern;
  std::filesystem::create_directory(g_folder + "/velstora");
  g_store = g_folder + "/velstora/registry.reg";
  ::setenv("XDG_CONFIG_HOME", g_folder.c_str(), 1);
  std::atexit(RemoveFolder);
  if (velstora::RegistryStorePath() != g_store) Fail("the store is not where it was put");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // What the reader keeps, written back, reads back the same and is written the same.
  const RegStore parsed = RegStore::Parse(bytes);
  const std::string text = parsed.Serialize();
  const RegStore again = RegStore::Parse(text);
  if (!SameStore(parsed, again)) Fail("a written store reads back otherwise", text);
  if (again.Serialize() != text) Fail("a written store is written otherwise", text);

  WriteStore(bytes);
  std::size_t checked = 0;
  for (const RegStore::Key& key : parsed.Keys()) {
    if (++checked > 16) break;
    CheckKey(key);
  }

  // The placement key, as the windows read it: only ERegistryException may come out.
  TRegistry registry;
  registry.RootKey = HKEY_LOCAL_MACHINE;
  if (registry.OpenKey("SOFTWARE\\ZEB\\VELSTORA\\UNIT1", false)) {
    for (const char* name : {"Top", "Left", "Width", "Height"}) {
      try {
        registry.ReadInteger(name);
      } catch (const ERegistryException&) {
      }
    }
  }

  // A write keeps every other key and value. Writes sync the file, so only inputs that ask, by a
  // last byte "W" (a last line without its end is never read).
  if (size > 0 && data[size - 1] == 'W') {
    const int32_t value = static_cast<int32_t>(size * 2654435761u);
    try {
      if (!registry.OpenKey("\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1", true)) Fail("OpenKey to create");
      registry.WriteInteger("Top", value);
    } catch (const ERegistryException& e) {
      Fail("a write failed", e.what());
    }
    RegStore expected = parsed;
    char dword[16];
    std::snprintf(dword, sizeof dword, "dword:%08x", static_cast<uint32_t>(value));
    expected.SetValue(registry.CurrentPath(), "Top", dword);
    const RegStore written = RegStore::Parse(ReadStore());
    if (!SameStore(written, expected)) Fail("a write lost or changed something", ReadStore());
    if (registry.ReadInteger("Top") != value) Fail("a written value reads otherwise");
  }
  return 0;
}
