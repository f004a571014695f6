// The main of every GUI test program: one application set up as the program sets itself up, and
// every message box answered by the test hooks, so that a box nobody expected fails its test
// instead of waiting for a click.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "tests/support/tempdir.h"

#include "widgets/appsetup.h"
#include "widgets/msgbox_testhelper.h"

namespace {

// A box that no test queued an answer for is a failure of the test that showed it.
class UnexpectedBoxes : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { velstora::testhooks::SetAnswering(true); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const auto& box : velstora::testhooks::TakeAnsweredBoxes())
      if (box.Answer == 0) ADD_FAILURE() << "unexpected message box: " << box.Text;
    EXPECT_EQ(velstora::testhooks::PendingAnswers(), 0u) << "answers queued but never asked";
    velstora::testhooks::SetAnswering(true);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Private settings, data, runtime and home folders: nothing of the machine's is read or
  // written, a save's history included.
  const velstora::testing::TempDir folders;
  for (const char* name : {"config", "data", "runtime", "home"})
    std::filesystem::create_directory(folders.path() / name);
  std::filesystem::permissions(folders.path() / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (folders / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folders / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folders / "runtime").c_str(), 1);
  setenv("HOME", (folders / "home").c_str(), 1);

  QApplication app(argc, argv);
  velstora::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedBoxes);
  return RUN_ALL_TESTS();
}
