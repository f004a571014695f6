// Our roots are standin::HKEY; the system's handle type is ::HKEY. Ours are read before the
// system's headers, whose HKEY_CURRENT_USER is a macro.
#include "settings/registry.h"
#include "settings/registrypath.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "base/exceptions.h"
#include "platform/utf16_win32.h"
#include "settings/regformat.h"
#include "settings/registrytexts.h"

namespace {

using velstora::SubstituteArg;

// The open key of the system; closed when it goes.
struct OpenedKey {
  ::HKEY Handle = nullptr;
  OpenedKey() = default;
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  ~OpenedKey() {
    if (Handle != nullptr) ::RegCloseKey(Handle);
  }
};

// Both roots are the user's: a legacy program's machine-wide settings are redirected to the user
// by Windows itself, and a plain user may not write HKEY_LOCAL_MACHINE.
::HKEY UserRoot() {
  return reinterpret_cast<::HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)));
}

}  // namespace

struct standin::TRegistry::TOpenKey {
  OpenedKey Key;
};

standin::TRegistry::TRegistry() = default;
standin::TRegistry::~TRegistry() = default;

bool standin::TRegistry::OpenKey(const std::string& key, bool canCreate) {
  const std::string path = velstora::ResolveKeyPath(RootKey, FCurrentPath, key);
  CloseKey();
  if (!velstora::ValidKeyPath(path)) return false;

  // Below the root: everything after its name.
  const std::size_t slash = path.find('\\');
  const auto below = velstora::Utf16(slash == std::string::npos ? "" : path.substr(slash + 1));
  if (!below) return false;
  auto open = std::make_unique<TOpenKey>();
  LSTATUS status =
      ::RegOpenKeyExW(UserRoot(), below->c_str(), 0, KEY_ALL_ACCESS, &open->Key.Handle);
  if (status == ERROR_FILE_NOT_FOUND && canCreate)
    status = ::RegCreateKeyExW(UserRoot(), below->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &open->Key.Handle, nullptr);
  if (status != ERROR_SUCCESS) {
    open->Key.Handle = nullptr;
    return false;
  }
  FOpen = std::move(open);
  FCurrentPath = path;
  return true;
}

namespace {

// The value's type and bytes; throws when no key is open or the value cannot be read.
struct ValueData {
  DWORD Type = REG_NONE;
  std::vector<BYTE> Bytes;
};

ValueData Query(::HKEY key, const std::string& name) {
  if (key == nullptr) throw standin::ERegistryException(velstora::NoKeyOpenText);
  const auto wide = velstora::Utf16Name(name);
  const std::string failed = SubstituteArg(velstora::CannotReadValueText, name);
  if (!wide) throw standin::ERegistryException(failed);
  ValueData value;
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto size = static_cast<DWORD>(value.Bytes.size());
    const LSTATUS status =
        ::RegQueryValueExW(key, wide->c_str(), nullptr, &value.Type,
                           value.Bytes.empty() ? nullptr : value.Bytes.data(), &size);
    // Asked without room first, then again if it grew meanwhile.
    if (status == ERROR_SUCCESS && (!value.Bytes.empty() || size == 0)) {
      value.Bytes.resize(size);
      return value;
    }
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
      throw standin::ERegistryException(failed);
    value.Bytes.resize(size + sizeof(wchar_t));
  }
  throw standin::ERegistryException(failed);
}

void Set(::HKEY key, const std::string& name, DWORD type, const void* data, std::size_t size) {
  if (key == nullptr) throw standin::ERegistryException(velstora::NoKeyOpenText);
  const auto wide = velstora::Utf16Name(name);
  if (!wide || size > MAXDWORD ||
      ::RegSetValueExW(key, wide->c_str(), 0, type, static_cast<const BYTE*>(data),
                       static_cast<DWORD>(size)) != ERROR_SUCCESS)
    throw standin::ERegistryException(SubstituteArg(velstora::CannotWriteValueText, name));
}

}  // namespace

int32_t standin::TRegistry::ReadInteger(const std::string& name) const {
  const ValueData value = Query(FOpen ? FOpen->Key.Handle : nullptr, name);
  if (value.Type != REG_DWORD || value.Bytes.size() != sizeof(DWORD))
    throw standin::ERegistryException(SubstituteArg(velstora::WrongValueTypeText, name));
  DWORD number = 0;
  std::memcpy(&number, value.Bytes.data(), sizeof number);
  return static_cast<int32_t>(number);
}

std::string standin::TRegistry::ReadString(const std::string& name) const {
  const ValueData value = Query(FOpen ? FOpen->Key.Handle : nullptr, name);
  if (value.Type != REG_SZ)
    throw standin::ERegistryException(SubstituteArg(velstora::WrongValueTypeText, name));
  std::wstring text(value.Bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value.Bytes.data(), text.size() * sizeof(wchar_t));
  // Stored with its terminating NUL, or by another program without one.
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return velstora::Utf8(text);
}

void standin::TRegistry::WriteInteger(const std::string& name, int32_t value) {
  const auto number = static_cast<DWORD>(value);
  Set(FOpen ? FOpen->Key.Handle : nullptr, name, REG_DWORD, &number, sizeof number);
}

void standin::TRegistry::WriteIntegers(const std::vector<std::pair<std::string, int32_t>>& values) {
  // The registry keeps each value on its own; there is no file to rewrite once.
  for (const auto& [name, value] : values) WriteInteger(name, value);
}

void standin::TRegistry::WriteString(const std::string& name, const std::string& value) {
  const auto text = velstora::Utf16Name(value);
  if (!text) throw standin::ERegistryException(SubstituteArg(velstora::CannotWriteValueText, name));
  Set(FOpen ? FOpen->Key.Handle : nullptr, name, REG_SZ, text->c_str(),
      (text->size() + 1) * sizeof(wchar_t));
}

void standin::TRegistry::CloseKey() {
  FCurrentPath.clear();
  FOpen.reset();
}
