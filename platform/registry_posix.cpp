/*
 * Gives one open key at a time over the store file. OpenKey loads a store into FStore and sets
 * FCurrentPath; reads are then answered from FStore without touching the file. Writes go through
 * RewriteRegStore, which changes the store as it is on disk at that moment, and its result
 * replaces FStore. Changes by other processes therefore show only after the next OpenKey or a
 * write of one's own.
 */
#include "platform/registry.h"

#include <utility>

namespace {

std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    default:
      // The empty name leaves a path that is empty or starts with a backslash; ValidKeyPath
      // refuses both, so OpenKey returns false.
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
  // Must come after path is built, as it clears FCurrentPath. Every failure from here on leaves no
  // key open.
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
    // The key is created in the freshly read store, so one that another process has made meanwhile
    // is simply found, and its spelling is taken over.
    FStore = RewriteRegStore([&](RegStore& now) { created = now.CreateKey(path); });
    FCurrentPath = created;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The reference points into FStore and ends with the next OpenKey, write or CloseKey.
const velstora::RegStore::Value& TRegistry::Find(const std::string& name) const {
  if (FCurrentPath.empty()) throw ERegistryException("キーが開かれていません");
  const velstora::RegStore::Value* value = FStore.FindValue(FCurrentPath, name);
  if (value == nullptr) throw ERegistryException("'" + name + "' のデータを取得できません");
  return *value;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  const auto data = velstora::ParseDword(Find(name).Data);
  if (!data) throw ERegistryException("'" + name + "' のデータ型が正しくありません");
  // The 32 bits are taken as signed: dword:ffffffff reads as -1, the reverse of WriteInteger.
  return static_cast<int32_t>(*data);
}

std::string TRegistry::ReadString(const std::string& name) const {
  auto text = velstora::ParseString(Find(name).Data);
  if (!text) throw ERegistryException("'" + name + "' のデータ型が正しくありません");
  return std::move(*text);
}

void TRegistry::Write(const std::string& name, const std::optional<std::string>& data) {
  using namespace velstora;
  if (FCurrentPath.empty()) throw ERegistryException("キーが開かれていません");
  const std::string failed = "'" + name + "' のデータを設定できません";
  // The name is stored quoted like a string, so it must pass the same test for control characters.
  if (!data || !StringData(name)) throw ERegistryException(failed);
  try {
    // FStore is assigned only on success; after an exception it still holds what was read before.
    FStore = RewriteRegStore([&](RegStore& now) { now.SetValue(FCurrentPath, name, *data); });
  } catch (const Exception&) {
    throw ERegistryException(failed);
  }
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  Write(name, velstora::DwordData(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  Write(name, velstora::StringData(value));
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FStore = {};
}
