// Inputs that fuzzing found to break a parser of outside input, kept as regular tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/regformat.h"
#include "settings/registry.h"
#include "tests/support/tempdir.h"

namespace {

using velstora::RegStore;
using velstora::testing::TempDir;
using velstora::testing::WriteBytes;

// A value line of nothing but backslashes continues into empty lines and leaves an empty line to
// read. It must be skipped like any unreadable line, without looking at its first character, and
// the values around it must survive, both in the store and through TRegistry.
TEST(FuzzFoundRegistry, ValueLineOfOnlyBackslashesIsSkipped) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\UNIT1]\n";
  for (const std::string broken : {"\\\n\n", "\\\\\\\n\n\n\n", "\\\n \t\n", "  \\\n\\\n\n"}) {
    SCOPED_TRACE(broken);
    const std::string text =
        "REGEDIT4\n\n" + key + "\"Top\"=dword:00000141\n" + broken + "\"Left\"=dword:ffffff9c\n";

    const RegStore store = RegStore::Parse(text);
    ASSERT_EQ(store.Keys().size(), 1u);
    ASSERT_EQ(store.Keys()[0].Values.size(), 2u);
    EXPECT_EQ(store.Keys()[0].Values[0].Data, "dword:00000141");
    EXPECT_EQ(store.Keys()[0].Values[1].Data, "dword:ffffff9c");

    TempDir config;
    std::filesystem::create_directory(config.path() / "velstora");
    WriteBytes(config / "velstora/registry.reg", {text.begin(), text.end()});
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", config.path().c_str(), 1), 0);
    standin::TRegistry registry;
    registry.RootKey = standin::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\ZEB\\VELSTORA\\UNIT1", false));
    EXPECT_EQ(registry.ReadInteger("Top"), 321);
    EXPECT_EQ(registry.ReadInteger("Left"), -100);
  }
}

}  // namespace
