#include "platform/durablefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/result.h"

namespace velstora {
namespace {

// Every temporary name tells its owner; no other name is taken for one, so a file of the player's
// is never cleared as a leftover.
TEST(DurableFile, TemporaryNamesTellTheirOwnerAndNothingElseDoes) {
  const std::string name = TemporaryName("KOUKAI2.DAT", 255);
  EXPECT_TRUE(name.starts_with(".KOUKAI2.DAT.velstora-")) << name;
  EXPECT_EQ(TemporaryOwner(name, "KOUKAI2.DAT", 255), CurrentProcess());
  EXPECT_EQ(TemporaryOwner(name, {}, 255), CurrentProcess());
  EXPECT_EQ(TemporaryOwner(name, "KOUKAI2.BAK", 255), std::nullopt);
  // A long name is cut the same way for the name and its prefix.
  const std::string longer(300, 'x');
  const std::string cut = TemporaryName(longer, 255);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(TemporaryOwner(cut, longer, 255), CurrentProcess());
  for (const char* other : {"KOUKAI2.DAT", ".KOUKAI2.DAT.velstora-.tmp",
                            ".KOUKAI2.DAT.velstora-12x-0-0.tmp", ".KOUKAI2.DAT.velstora-12-0-0",
                            "KOUKAI2.DAT.velstora-12-0-0.tmp", ".x.velstora-0-0-0.tmp"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(TemporaryOwner(other, {}, 255), std::nullopt);
  }
}

TEST(DurableFile, AWaitEndsWhenTakenRefusedOrTimedOut) {
  int tries = 0;
  EXPECT_TRUE(WaitForLock([&] { return ++tries < 3 ? LockTry::Busy : LockTry::Taken; },
                          std::chrono::seconds(5)));
  EXPECT_EQ(tries, 3);
  tries = 0;
  EXPECT_FALSE(WaitForLock([&] { return ++tries, LockTry::Failed; }, std::chrono::seconds(5)));
  EXPECT_EQ(tries, 1);
  tries = 0;
  EXPECT_FALSE(WaitForLock([&] { return ++tries, LockTry::Busy; }, std::chrono::milliseconds(0)));
  EXPECT_EQ(tries, 1);
}

// Every error a player can meet is said in words, never as the system's number.
TEST(DurableFile, SystemErrorsAPlayerMeetsHaveWords) {
  const struct {
    int error;
    SystemCause cause;
  } cases[] = {
      {ENOSPC, SystemCause::DiskFull},          {EROFS, SystemCause::ReadOnlyVolume},
      {ENAMETOOLONG, SystemCause::NameTooLong}, {EACCES, SystemCause::NoPermission},
      {EPERM, SystemCause::NoPermission},       {EIO, SystemCause::IoError},
      {EBUSY, SystemCause::HeldOpen},           {ENOENT, SystemCause::NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(CauseOfErrno(c.error), c.cause);
    const std::string words = CauseWords(c.cause, c.error);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words.find("システムエラー"), std::string::npos) << words;
    EXPECT_EQ(WithReason("text", c.cause, c.error), "text\n" + words);
  }
  EXPECT_EQ(WithReason("text", SystemCause::None), "text");
}

}  // namespace
}  // namespace velstora
