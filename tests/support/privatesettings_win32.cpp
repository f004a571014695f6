#include "tests/support/privatesettings.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace velstora::testing {

namespace {

// The keys HKEY_CURRENT_USER is mapped to, the innermost last: one settings store of a test may
// stand inside another's, and the outer one is the user's root again when the inner one goes.
std::vector<HKEY> g_mapped;

}  // namespace

struct PrivateSettings::TState {
  HKEY Key = nullptr;
  std::wstring Path;
};

PrivateSettings::PrivateSettings() : FState(std::make_unique<TState>()) {
  static std::atomic<unsigned> counter{0};
  FState->Path = L"Software\\velstora-tests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(counter++);
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, FState->Path.c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &FState->Key,
                        nullptr) != ERROR_SUCCESS ||
      ::RegOverridePredefKey(HKEY_CURRENT_USER, FState->Key) != ERROR_SUCCESS)
    throw std::runtime_error("cannot map HKEY_CURRENT_USER to a key of the test's own");
  g_mapped.push_back(FState->Key);
}

PrivateSettings::~PrivateSettings() {
  g_mapped.pop_back();
  ::RegOverridePredefKey(HKEY_CURRENT_USER, g_mapped.empty() ? nullptr : g_mapped.back());
  ::RegCloseKey(FState->Key);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, FState->Path.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, FState->Path.c_str());
  // Goes only when no other test's key is left in it.
  ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\velstora-tests");
}

}  // namespace velstora::testing
