/*
 * Keeps the registry in a text store, answering reads from an in-memory copy and sending changes
 * through a locked rewrite of the file. OpenKey resolves the path, loads that key and sets FOpen
 * and FCurrentPath together; CloseKey clears both. Reads look values up in the copy and decode
 * their text. Writes encode their data first, then Write applies the batch to a freshly read store
 * and makes the result the new copy.
 */
#include "settings/registry.h"
#include "settings/registrypath.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "settings/regformat.h"
#include "settings/registrytexts.h"
#include "settings/regstorefile.h"

// The store as read at OpenKey or written since.
struct standin::TRegistry::TOpenKey {
  // After opening an existing key this holds only that key's values; after a creation or a write,
  // the whole store. It serves reads alone, since writing the partial form back would lose the
  // other keys.
  velstora::RegStore Store;
};

namespace {

// store is null while no key is open.
const velstora::RegStore::Value& Find(const velstora::RegStore* store, const std::string& path,
                                      const std::string& name) {
  using namespace velstora;
  if (store == nullptr || path.empty()) throw standin::ERegistryException(NoKeyOpenText);
  const RegStore::Value* value = store->FindValue(path, name);
  if (value == nullptr) throw standin::ERegistryException(SubstituteArg(CannotReadValueText, name));
  return *value;
}

}  // namespace

standin::TRegistry::TRegistry() = default;
standin::TRegistry::~TRegistry() = default;

bool standin::TRegistry::OpenKey(const std::string& key, bool canCreate) {
  using namespace velstora;
  // Resolved before CloseKey, which clears the FCurrentPath that a relative key builds on.
  const std::string path = velstora::ResolveKeyPath(RootKey, FCurrentPath, key);
  CloseKey();
  if (!ValidKeyPath(path)) return false;

  // A root exists whether or not the store has anything under it.
  const bool isRoot = path.find('\\') == std::string::npos;
  RegStore store = LoadRegStoreKey(path);
  if (isRoot || store.KeyExists(path)) {
    FOpen = std::make_unique<TOpenKey>(TOpenKey{std::move(store)});
    FCurrentPath = path;
    return true;
  }
  if (!canCreate) return false;
  try {
    std::string created;
    // The key is created in the store as read under the lock, so one that another process added
    // meanwhile is found, and its spelling becomes the current path.
    RegStore written = RewriteRegStore([&](RegStore& now) { created = now.CreateKey(path); });
    FOpen = std::make_unique<TOpenKey>(TOpenKey{std::move(written)});
    FCurrentPath = created;
    return true;
  } catch (const standin::Exception&) {
    return false;
  }
}

int32_t standin::TRegistry::ReadInteger(const std::string& name) const {
  using namespace velstora;
  const auto data = ParseDword(Find(FOpen ? &FOpen->Store : nullptr, FCurrentPath, name).Data);
  if (!data) throw standin::ERegistryException(SubstituteArg(WrongValueTypeText, name));
  // The cast restores the sign: dword:ffffffff reads as -1.
  return static_cast<int32_t>(*data);
}

std::string standin::TRegistry::ReadString(const std::string& name) const {
  using namespace velstora;
  auto text = ParseString(Find(FOpen ? &FOpen->Store : nullptr, FCurrentPath, name).Data);
  if (!text) throw standin::ERegistryException(SubstituteArg(WrongValueTypeText, name));
  return std::move(*text);
}

namespace {

using Data = std::pair<std::string, std::optional<std::string>>;  // name, data in the file

// All the values in one rewrite: the store is read, parsed and written once.
void Write(velstora::RegStore* store, const std::string& path, const std::vector<Data>& values) {
  using namespace velstora;
  if (store == nullptr || path.empty()) throw standin::ERegistryException(NoKeyOpenText);
  // An empty batch rewrites nothing, but still needs an open key.
  if (values.empty()) return;
  const std::string failed = SubstituteArg(CannotWriteValueText, values.front().first);
  // Every entry is checked before the rewrite starts, so one bad name or text stores none of the
  // batch.
  for (const auto& [name, data] : values)
    if (!data || !StringData(name)) throw standin::ERegistryException(failed);
  // If the rewrite throws, the assignment never happens and reads go on answering from the earlier
  // copy.
  try {
    *store = RewriteRegStore([&](RegStore& now) {
      for (const auto& [name, data] : values) now.SetValue(path, name, *data);
    });
  } catch (const standin::Exception&) {
    throw standin::ERegistryException(failed);
  }
}

}  // namespace

void standin::TRegistry::WriteInteger(const std::string& name, int32_t value) {
  WriteIntegers({{name, value}});
}

void standin::TRegistry::WriteIntegers(const std::vector<std::pair<std::string, int32_t>>& values) {
  std::vector<Data> data;
  data.reserve(values.size());
  for (const auto& [name, value] : values)
    data.emplace_back(name, velstora::DwordData(static_cast<std::uint32_t>(value)));
  Write(FOpen ? &FOpen->Store : nullptr, FCurrentPath, data);
}

void standin::TRegistry::WriteString(const std::string& name, const std::string& value) {
  // Text that a line cannot carry arrives as nullopt, which Write turns into the exception.
  Write(FOpen ? &FOpen->Store : nullptr, FCurrentPath, {{name, velstora::StringData(value)}});
}

void standin::TRegistry::CloseKey() {
  FCurrentPath.clear();
  FOpen.reset();
}
