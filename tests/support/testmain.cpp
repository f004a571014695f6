// The main of every test program without windows: a data folder and a settings folder of its own
// stand in for the user's for the whole run (and for the programs it starts), so that no test
// reads or writes what the user keeps there, a save's history among it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/system.h"
#include "tests/support/tempdir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const velstora::testing::TempDir folders;
  std::filesystem::create_directory(folders.path() / "data");
  std::filesystem::create_directory(folders.path() / "config");
  velstora::testing::SetVariable(velstora::testing::DataFolderVariable(), folders / "data");
  velstora::testing::SetVariable("XDG_CONFIG_HOME", folders / "config");
  return RUN_ALL_TESTS();
}
