/*
 * Keeps the path of the open key and an in-memory copy of the store, and answers reads from that
 * copy. OpenKey has to succeed first: it builds the full path and loads the key. The write methods
 * turn numbers or text into file data and meet in Write, which rewrites the store and takes the
 * result as the new copy, so later reads see it. After CloseKey or a failed OpenKey, reads and
 * writes throw.
 */
#include "platform/registry.h"

#include <utility>

namespace {

constexpr const char* NoKeyText = "キーが開かれていません";
constexpr const char* NotFoundText = "'%s' のデータを取得できません";
constexpr const char* WrongTypeText = "'%s' のデータ型が正しくありません";
constexpr const char* NotSetText = "'%s' のデータを設定できません";

// An unknown root gives an empty name, so the path built on it is empty or starts with a
// backslash, and ValidKeyPath refuses it.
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
  // Has to follow the building of path, which reads FCurrentPath. From here on, every failure
  // leaves no key open.
  CloseKey();
  if (!ValidKeyPath(path)) return false;

  // A root exists whether or not the store has anything under it.
  const bool isRoot = path.find('\\') == std::string::npos;
  RegStore store = LoadRegStoreKey(path);
  if (isRoot || store.KeyExists(path)) {
    FStore = std::move(store);
    FCurrentPath = path;
    return true;
  }
  if (!canCreate) return false;
  try {
    std::string created;
    FStore = RewriteRegStore([&](RegStore& now) { created = now.CreateKey(path); });
    FCurrentPath = created;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

const velstora::RegStore::Value& TRegistry::Find(const std::string& name) const {
  if (FCurrentPath.empty()) throw ERegistryException(NoKeyText);
  const velstora::RegStore::Value* value = FStore.FindValue(FCurrentPath, name);
  if (value == nullptr) throw ERegistryException(velstora::SubstituteArg(NotFoundText, name));
  return *value;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  const auto data = velstora::ParseDword(Find(name).Data);
  if (!data) throw ERegistryException(velstora::SubstituteArg(WrongTypeText, name));
  // The bits are kept: dword:ffffffff reads as -1, the reverse of the cast in WriteIntegers.
  return static_cast<int32_t>(*data);
}

std::string TRegistry::ReadString(const std::string& name) const {
  auto text = velstora::ParseString(Find(name).Data);
  if (!text) throw ERegistryException(velstora::SubstituteArg(WrongTypeText, name));
  return std::move(*text);
}

void TRegistry::Write(const std::vector<Data>& values) {
  using namespace velstora;
  if (FCurrentPath.empty()) throw ERegistryException(NoKeyText);
  if (values.empty()) return;
  const std::string failed = SubstituteArg(NotSetText, values.front().first);
  // All values are checked before the rewrite starts, so one bad value stores none. StringData
  // only tests the name here; its result is not kept.
  for (const auto& [name, data] : values)
    if (!data || !StringData(name)) throw ERegistryException(failed);
  try {
    FStore = RewriteRegStore([&](RegStore& now) {
      for (const auto& [name, data] : values) now.SetValue(FCurrentPath, name, *data);
    });
  } catch (const Exception&) {
    throw ERegistryException(failed);
  }
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  WriteIntegers({{name, value}});
}

void TRegistry::WriteIntegers(const std::vector<std::pair<std::string, int32_t>>& values) {
  std::vector<Data> data;
  data.reserve(values.size());
  for (const auto& [name, value] : values)
    data.emplace_back(name, velstora::DwordData(static_cast<std::uint32_t>(value)));
  Write(data);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  Write({{name, velstora::StringData(value)}});
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FStore = {};
}
