// What the placement store and the last folder rely on of TRegistry, run against the settings
// store of each system: the REGEDIT4 file on Linux, the registry on Windows.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/exceptions.h"
#include "settings/registry.h"
#include "tests/support/privatesettings.h"

namespace {

const std::string Unit1Key = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";

class RegistryContract : public ::testing::Test {
 protected:
  velstora::testing::PrivateSettings settings;
};

TEST_F(RegistryContract, AMissingKeyOpensOnlyWhenItMayBeCreated) {
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  EXPECT_THROW(reg.ReadInteger("Top"), standin::ERegistryException);  // nothing open yet
  EXPECT_FALSE(reg.OpenKey(Unit1Key, false));
  EXPECT_TRUE(reg.CurrentPath().empty());
  EXPECT_THROW(reg.ReadInteger("Top"), standin::ERegistryException);
  EXPECT_THROW(reg.WriteInteger("Top", 1), standin::ERegistryException);

  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));  // the keys above it are made too
  EXPECT_EQ(reg.CurrentPath(), "HKEY_LOCAL_MACHINE\\" + Unit1Key);
  EXPECT_THROW(reg.ReadInteger("Top"), standin::ERegistryException);  // made empty
  reg.CloseKey();
  EXPECT_TRUE(reg.CurrentPath().empty());

  // Relative to the open key, or to the root after a backslash; without regard to case.
  EXPECT_TRUE(reg.OpenKey("software\\zeb", false));
  EXPECT_TRUE(reg.OpenKey("Velstora\\Unit1", false));
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\ZEB\\VELSTORA", false));
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\ZE", false));
  for (const char* broken : {"SOFTWARE\\\\ZEB", "SOFTWARE\\ZEB\\\x01"})
    EXPECT_FALSE(reg.OpenKey(broken, true)) << broken;
}

TEST_F(RegistryContract, ValuesComeBackInTheNextAccessorAndKeepTheirType) {
  {
    standin::TRegistry reg;
    reg.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
    reg.WriteInteger("Top", 321);
    reg.WriteInteger("Left", -100);
    reg.WriteInteger("Width", INT32_MIN);
    reg.WriteInteger("Height", INT32_MAX);
    reg.WriteString("LastFolder", "C:\\ゲーム\\セーブ");
  }
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey("software\\zeb\\velstora\\unit1", false));
  EXPECT_EQ(reg.ReadInteger("top"), 321);
  EXPECT_EQ(reg.ReadInteger("Left"), -100);
  EXPECT_EQ(reg.ReadInteger("Width"), INT32_MIN);
  EXPECT_EQ(reg.ReadInteger("Height"), INT32_MAX);
  EXPECT_EQ(reg.ReadString("lastfolder"), "C:\\ゲーム\\セーブ");

  // A value of the other type, or none, is not read as one.
  EXPECT_THROW(reg.ReadString("Top"), standin::ERegistryException);
  EXPECT_THROW(reg.ReadInteger("LastFolder"), standin::ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Nothing"), standin::ERegistryException);
  // A write replaces a value of either type.
  reg.WriteString("Top", "x");
  EXPECT_THROW(reg.ReadInteger("Top"), standin::ERegistryException);
  reg.WriteInteger("Top", 5);
  EXPECT_EQ(reg.ReadInteger("Top"), 5);

  // Names of keys and values in Japanese, too.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\ZEB\\ゲーム", true));
  reg.WriteInteger("位置", 7);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\ZEB\\ゲーム", false));
  EXPECT_EQ(reg.ReadInteger("位置"), 7);
}

TEST_F(RegistryContract, StringsComeBackAsTheyWereWritten) {
  standin::TRegistry reg;
  reg.RootKey = standin::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(Unit1Key, true));
  for (const std::string text :
       {"/home/ユーザー/ゲーム/セーブ", "C:\\Program Files\\\"KOUKAI\"\\", "\\\\", "\"", "",
        "ﾃﾞｰﾀ\tand a tab", "😀 outside the first plane"}) {
    reg.WriteString("LastFolder", text);
    EXPECT_EQ(reg.ReadString("LastFolder"), text);
  }
}

}  // namespace
