// On Windows the settings are the real registry's: where they land, and what other programs may
// have put there.
#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "settings/registry.h"
#include "tests/support/privatesettings.h"

namespace {

// Our root, named before the system's headers make HKEY_LOCAL_MACHINE a macro of theirs.
constexpr standin::HKEY MachineRoot = standin::HKEY_LOCAL_MACHINE;

}  // namespace

#include <windows.h>

namespace {

// Opened below the machine root through TRegistry, while the direct calls open Unit1 below the
// user's root. The two meet only if TRegistry redirects the machine root to the user's; the
// difference in case does not matter to the registry.
const std::string Unit1Key = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
const wchar_t* const Unit1 = L"Software\\ZEB\\VELSTORA\\UNIT1";

::HKEY CurrentUser() {
  // The cast through LONG sign-extends the value to pointer width, 0xFFFFFFFF80000001 in a 64-bit
  // build, which is how the system's header forms its predefined keys.
  return reinterpret_cast<::HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)));
}

class RegistryWin32 : public ::testing::Test {
 protected:
  // Writes a value past TRegistry, with any type and exactly size bytes, a string's terminator
  // counted only if size covers it. The key is made by the first call and opened again by later
  // ones. A failed ASSERT here leaves only Plant, not the test that called it.
  void Plant(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ::HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(CurrentUser(), Unit1, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  // Built before each test body runs, so the direct calls and TRegistry both land in the private
  // key.
  velstora::testing::PrivateSettings settings;
};

TEST_F(RegistryWin32, PlacementGoesToTheUsersKeyAsDwordsAndTheFolderAsAString) {
  standin::TRegistry reg;
  reg.RootKey = MachineRoot;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
  reg.WriteInteger("Top", -100);
  reg.WriteString("LastFolder", "C:\\ゲーム");

  DWORD top = 0, type = 0, size = sizeof top;
  ASSERT_EQ(::RegGetValueW(CurrentUser(), Unit1, L"Top", RRF_RT_ANY, &type, &top, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // -100 as an unsigned 32-bit number: 4294967296 - 100 = 4294967196.
  EXPECT_EQ(top, 0xFFFFFF9Cu);
  wchar_t folder[32] = {};
  // RegGetValueW left the byte count of the DWORD, 4, in size; without the reset it would refuse
  // the longer string.
  size = sizeof folder;
  ASSERT_EQ(::RegGetValueW(CurrentUser(), Unit1, L"LastFolder", RRF_RT_ANY, &type, folder, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(folder), L"C:\\\u30B2\u30FC\u30E0");
}

TEST_F(RegistryWin32, ValuesOfOtherTypesAreNotReadAsOurs) {
  const DWORD number = 7;
  const BYTE four[] = {1, 0, 0, 0};
  const unsigned long long wide = 7;
  const wchar_t expand[] = L"%TEMP%";
  const wchar_t unterminated[] = {L'a', L'b'};
  // Four bytes with the terminator, as many as a DWORD has, and so is Binary: only the stored type
  // tells them from a number.
  Plant(L"Text", REG_SZ, L"1", 2 * sizeof(wchar_t));
  Plant(L"Binary", REG_BINARY, four, sizeof four);
  Plant(L"Wide", REG_QWORD, &wide, sizeof wide);
  Plant(L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
  Plant(L"Number", REG_DWORD, &number, sizeof number);
  // Stored without a final zero, so the reader has to take the end from the size, 4 bytes for
  // "ab".
  Plant(L"Unterminated", REG_SZ, unterminated, sizeof unterminated);

  standin::TRegistry reg;
  reg.RootKey = MachineRoot;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  EXPECT_EQ(reg.ReadInteger("Number"), 7);
  EXPECT_EQ(reg.ReadString("Unterminated"), "ab");
  for (const char* name : {"Text", "Binary", "Wide", "Expand"})
    EXPECT_THROW(reg.ReadInteger(name), standin::ERegistryException) << name;
  for (const char* name : {"Binary", "Expand", "Number"})
    EXPECT_THROW(reg.ReadString(name), standin::ERegistryException) << name;
}

}  // namespace
