#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/fileops.h"

namespace velstora {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Case folding as far as ASCII goes; other bytes compare as they are.
std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Fold(c);
  return out;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t') || u == 0x7f;
}

constexpr char kDigits[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  return true;
}

// Every component non-empty, no control characters: HKEY_LOCAL_MACHINE\SOFTWARE\ZEB.
bool ValidKeyPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsControl(path[i])) return false;
    if (path[i] == '\\' && path[i + 1] == '\\') return false;
  }
  return true;
}

// A quoted string with \\ and \" escapes starting at text[0]; returns the unescaped text and
// the position after the closing quote.
std::optional<std::pair<std::string, std::size_t>> ParseQuoted(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (IsControl(c)) return std::nullopt;
    if (c == '"') return std::make_pair(std::move(out), i + 1);
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      const char next = text[++i];
      if (next != '\\' && next != '"') return std::nullopt;
      out.push_back(next);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string DwordData(std::uint32_t value) {
  std::string out = "dword:";
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xf]);
  return out;
}

// hex:01,02 or hex(7):41,00 with the byte list already joined across continuation lines.
std::optional<std::string> CanonicalHex(std::string_view data) {
  std::string out;
  std::size_t at;
  if (StartsWithFolded(data, "hex:")) {
    out = "hex:";
    at = 4;
  } else if (StartsWithFolded(data, "hex(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    out = "hex(";
    for (std::size_t i = 4; i < close; ++i) {
      if (HexDigit(data[i]) < 0) return std::nullopt;
      out.push_back(kDigits[HexDigit(data[i])]);
    }
    out += "):";
    at = close + 2;
  } else {
    return std::nullopt;
  }
  std::string_view bytes = TrimBlanks(data.substr(at));
  bool first = true;
  while (!bytes.empty()) {
    if (!first) {
      if (bytes.front() != ',') return std::nullopt;
      bytes = TrimBlanks(bytes.substr(1));
      out.push_back(',');
    }
    if (bytes.size() < 2 || HexDigit(bytes[0]) < 0 || HexDigit(bytes[1]) < 0) return std::nullopt;
    out.push_back(kDigits[HexDigit(bytes[0])]);
    out.push_back(kDigits[HexDigit(bytes[1])]);
    bytes = TrimBlanks(bytes.substr(2));
    first = false;
  }
  return out;
}

// The data of a value line in the form Serialize writes it, or nullopt when it is not readable.
std::optional<std::string> CanonicalData(std::string_view data) {
  data = TrimBlanks(data);
  if (!data.empty() && data.front() == '"') {
    auto quoted = ParseQuoted(data);
    if (!quoted || !TrimBlanks(data.substr(quoted->second)).empty()) return std::nullopt;
    return Quoted(quoted->first);
  }
  if (StartsWithFolded(data, "dword:")) {
    auto value = ParseDword(data);
    if (!value) return std::nullopt;
    return DwordData(*value);
  }
  return CanonicalHex(data);
}

}  // namespace

std::optional<std::uint32_t> ParseDword(std::string_view data) {
  data = TrimBlanks(data);
  if (!StartsWithFolded(data, "dword:") || data.size() != 6 + 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : data.substr(6)) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

RegStore RegStore::Parse(std::string_view text) {
  RegStore store;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Only whole lines count: a last line without its end may have been cut short.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }

  std::size_t i = 0;
  while (i < lines.size() && TrimBlanks(lines[i]).empty()) ++i;
  if (i == lines.size() || TrimBlanks(lines[i]) != kHeader) return store;
  ++i;

  std::optional<std::string> current;  // path of the section being read, if it is readable
  for (; i < lines.size(); ++i) {
    std::string_view line = TrimBlanks(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      current.reset();
      if (line.back() != ']') continue;
      const std::string_view path = line.substr(1, line.size() - 2);
      if (!ValidKeyPath(path) || path.front() == '-') continue;
      current = store.CreateKey(path);
      continue;
    }

    // A value line; hex data may go on over lines that end in a backslash.
    std::string joined(line);
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += TrimBlanks(lines[++i]);
    }
    if (!current || joined.empty()) continue;  // a line of backslashes alone joins to nothing

    std::string name;
    std::string_view rest;
    if (joined.front() == '@') {
      rest = std::string_view(joined).substr(1);
    } else {
      auto quoted = ParseQuoted(joined);
      if (!quoted) continue;
      name = std::move(quoted->first);
      rest = std::string_view(joined).substr(quoted->second);
    }
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=') continue;
    auto data = CanonicalData(rest.substr(1));
    if (!data) continue;
    store.SetValue(*current, name, std::move(*data));
  }
  return store;
}

std::string RegStore::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const Key& key : FKeys) {
    out += '[';
    out += key.Path;
    out += "]\n";
    for (const Value& value : key.Values) {
      out += value.Name.empty() ? std::string("@") : Quoted(value.Name);
      out += '=';
      out += value.Data;
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

std::optional<std::size_t> RegStore::FindNode(std::string_view path) const {
  std::size_t node = 0;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const auto child = FNodes[node].Children.find(Folded(path.substr(start, end - start)));
    if (child == FNodes[node].Children.end()) return std::nullopt;
    node = child->second;
    start = end + 1;
  }
  return node;
}

bool RegStore::KeyExists(std::string_view path) const {
  return FindNode(path).has_value();
}

const RegStore::Value* RegStore::FindValue(std::string_view path, std::string_view name) const {
  const auto node = FindNode(path);
  if (!node || !FNodes[*node].Section) return nullptr;
  const std::size_t key = *FNodes[*node].Section;
  const auto value = FValueIndex[key].find(Folded(name));
  if (value == FValueIndex[key].end()) return nullptr;
  return &FKeys[key].Values[value->second];
}

std::string RegStore::CreateKey(std::string_view path) {
  return FKeys[SectionFor(path)].Path;
}

std::size_t RegStore::SectionFor(std::string_view path) {
  // Keys above that exist keep their spelling; new ones take the spelling asked for.
  std::size_t node = 0;
  std::string spelled;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    auto [child, inserted] = FNodes[node].Children.emplace(Folded(part), FNodes.size());
    const std::size_t next = child->second;
    if (inserted) FNodes.push_back(Node{std::string(part), {}, std::nullopt});
    node = next;
    if (!spelled.empty()) spelled += '\\';
    spelled += FNodes[node].Spelled;
    start = end + 1;
  }
  if (!FNodes[node].Section) {
    FNodes[node].Section = FKeys.size();
    FKeys.push_back(Key{std::move(spelled), {}});
    FValueIndex.emplace_back();
  }
  return *FNodes[node].Section;
}

void RegStore::SetValue(std::string_view path, std::string_view name, std::string data) {
  const std::size_t key = SectionFor(path);
  const auto [found, inserted] = FValueIndex[key].emplace(Folded(name), FKeys[key].Values.size());
  if (inserted) {
    FKeys[key].Values.push_back(Value{std::string(name), std::move(data)});
  } else {
    FKeys[key].Values[found->second].Data = std::move(data);
  }
}

std::optional<std::string> RegistryStorePath() {
  std::string base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    base = config;
  } else {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
      home = env;
    } else {
      passwd entry{};
      passwd* result = nullptr;
      std::vector<char> buffer(16384);
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
          result != nullptr && result->pw_dir != nullptr)
        home = result->pw_dir;
    }
    if (home.empty()) return std::nullopt;
    base = home + "/.config";
  }
  return base + "/velstora/registry.reg";
}

namespace {

struct StoreFile {
  RegStore Store;
  bool Whole = true;  // false when the file was larger than we read
};

// Reads what can be read. Opens without blocking, so a FIFO or device at the name cannot hang us.
StoreFile LoadStore(const std::string& name) {
  StoreFile result;
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat info {};
  std::string text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[65536];
    while (text.size() <= kMaxRegistryFileSize) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > kMaxRegistryFileSize) {
      text.resize(kMaxRegistryFileSize);
      result.Whole = false;
    }
  }
  close(fd);
  result.Store = RegStore::Parse(text);
  return result;
}

bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
    return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An exclusive flock on a side file, held while the store is read and rewritten, so that two
// processes writing at once both keep their values. Gives up after a few seconds rather than hang
// behind a process that never lets go.
class StoreLock {
 public:
  explicit StoreLock(const std::string& store) {
    const std::string folder = store.substr(0, store.rfind('/'));
    if (!MakeFolders(folder)) throw ERegistryException("フォルダ " + folder + " を作成できません");
    const std::string name = store + ".lock";
    FHandle = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (FHandle < 0) throw ERegistryException("ﾌｧｲﾙ " + name + " を開けません");
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline) {
        close(FHandle);
        throw ERegistryException("ﾌｧｲﾙ " + name + " をロックできません");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~StoreLock() { close(FHandle); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int FHandle = -1;
};

// Reads the store under the lock, lets change alter it and writes it back atomically.
template <typename Change>
void RewriteStore(Change&& change) {
  const auto name = RegistryStorePath();
  if (!name) throw ERegistryException("レジストリの保存先がありません");
  StoreLock lock(*name);
  StoreFile file = LoadStore(*name);
  if (!file.Whole) throw ERegistryException("ﾌｧｲﾙ " + *name + " が大きすぎます");
  change(file.Store);
  const std::string text = file.Store.Serialize();
  try {
    AtomicReplaceFile(*name, text.data(), text.size());
  } catch (const ERegistryException&) {
    throw;
  } catch (const Exception& error) {
    throw ERegistryException(error.what());
  }
}

RegStore LoadCurrentStore() {
  const auto name = RegistryStorePath();
  if (!name) return {};
  return LoadStore(*name).Store;
}

std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    default:
      return {};
  }
}

}  // namespace
}  // namespace velstora

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  using namespace velstora;
  std::string_view relative = key;
  std::string path;
  if (!relative.empty() && relative.front() == '\\') {
    relative.remove_prefix(1);
    path = RootName(RootKey);
  } else {
    path = FCurrentPath.empty() ? RootName(RootKey) : FCurrentPath;
  }
  if (!relative.empty() && relative.back() == '\\') relative.remove_suffix(1);
  if (!relative.empty()) {
    path += '\\';
    path += relative;
  }
  CloseKey();
  if (!ValidKeyPath(path)) return false;

  // A root exists whether or not the store has anything under it.
  const bool isRoot = path.find('\\') == std::string::npos;
  if (isRoot || LoadCurrentStore().KeyExists(path)) {
    FCurrentPath = path;
    return true;
  }
  if (!canCreate) return false;
  try {
    std::string created;
    RewriteStore([&](RegStore& store) { created = store.CreateKey(path); });
    FCurrentPath = created;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  using namespace velstora;
  if (FCurrentPath.empty()) throw ERegistryException("キーが開かれていません");
  const RegStore store = LoadCurrentStore();
  const RegStore::Value* value = store.FindValue(FCurrentPath, name);
  if (value == nullptr) throw ERegistryException("'" + name + "' のデータを取得できません");
  const auto data = ParseDword(value->Data);
  if (!data) throw ERegistryException("'" + name + "' のデータ型が正しくありません");
  return static_cast<int32_t>(*data);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  using namespace velstora;
  if (FCurrentPath.empty()) throw ERegistryException("キーが開かれていません");
  const std::string data = DwordData(static_cast<std::uint32_t>(value));
  try {
    RewriteStore([&](RegStore& store) { store.SetValue(FCurrentPath, name, data); });
  } catch (const Exception&) {
    throw ERegistryException("'" + name + "' のデータを設定できません");
  }
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
}
