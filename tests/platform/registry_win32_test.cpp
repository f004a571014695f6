// On Windows the settings are the real registry's: where they land, and what other programs may
// have put there.
#define HKEY SystemHKEY
#include <windows.h>
#undef HKEY
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "tests/support/privatesettings.h"

namespace {

const std::string Unit1Key = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
// The key Unit1Key names, spelled for the raw API calls; the registry ignores case, so "Software"
// and "SOFTWARE" meet in one key.
const wchar_t* const Unit1 = L"Software\\ZEB\\VELSTORA\\UNIT1";

// Stands in for the HKEY_CURRENT_USER macro undefined above. The cast through LONG extends the
// sign, so a 64-bit handle becomes 0xFFFFFFFF80000001.
SystemHKEY CurrentUser() {
  return reinterpret_cast<SystemHKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)));
}

class RegistryWin32 : public ::testing::Test {
 protected:
  // Stores the bytes exactly as given, past TRegistry; size counts bytes, not characters. A failed
  // ASSERT leaves only this helper, not the calling test.
  void Plant(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    SystemHKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(CurrentUser(), Unit1, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  velstora::testing::PrivateSettings settings;
};

// TRegistry is given HKEY_LOCAL_MACHINE, but the raw reads look under the current user, so this
// passes only if the root is redirected.
TEST_F(RegistryWin32, PlacementGoesToTheUsersKeyAsDwordsAndTheFolderAsAString) {
  TRegistry reg;
  reg.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
  reg.WriteInteger("Top", -100);
  reg.WriteString("LastFolder", "C:\\ゲーム");

  DWORD top = 0, type = 0, size = sizeof top;
  ASSERT_EQ(::RegGetValueW(CurrentUser(), Unit1, L"Top", RRF_RT_ANY, &type, &top, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // -100 in two's complement: 0x100000000 - 0x64 = 0xFFFFFF9C.
  EXPECT_EQ(top, 0xFFFFFF9Cu);
  wchar_t folder[32] = {};
  // The call before left the size of a DWORD here; the buffer's full size must be set again.
  size = sizeof folder;
  ASSERT_EQ(::RegGetValueW(CurrentUser(), Unit1, L"LastFolder", RRF_RT_ANY, &type, folder, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(folder), L"C:\\\u30B2\u30FC\u30E0");
}

TEST_F(RegistryWin32, ValuesOfOtherTypesAreNotReadAsOurs) {
  const DWORD number = 7;
  // Four bytes, as long as a DWORD, so only the type can tell them apart; "1" with its terminator
  // is four bytes too.
  const BYTE four[] = {1, 0, 0, 0};
  const unsigned long long wide = 7;
  const wchar_t expand[] = L"%TEMP%";
  // No terminating null: the reader must take the end from the stored size.
  const wchar_t unterminated[] = {L'a', L'b'};
  Plant(L"Text", REG_SZ, L"1", 2 * sizeof(wchar_t));
  Plant(L"Binary", REG_BINARY, four, sizeof four);
  Plant(L"Wide", REG_QWORD, &wide, sizeof wide);
  Plant(L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
  Plant(L"Number", REG_DWORD, &number, sizeof number);
  Plant(L"Unterminated", REG_SZ, unterminated, sizeof unterminated);

  TRegistry reg;
  reg.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, false));
  EXPECT_EQ(reg.ReadInteger("Number"), 7);
  EXPECT_EQ(reg.ReadString("Unterminated"), "ab");
  for (const char* name : {"Text", "Binary", "Wide", "Expand"})
    EXPECT_THROW(reg.ReadInteger(name), ERegistryException) << name;
  for (const char* name : {"Binary", "Expand", "Number"})
    EXPECT_THROW(reg.ReadString(name), ERegistryException) << name;
}

}  // namespace
