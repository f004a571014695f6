/*
 * Checks that one process at a time holds the lock of a name, that the lock is free again once its
 * holder ends or is killed, and that unsuitable places or names give Unavailable. The process
 * tests fork copies steered by three pipes: closing start lets them try the lock, each reports its
 * state as one byte through result, and closing hold lets them exit. End of file arrives only when
 * every process has closed its write end, so the order of the closes matters.
 */
#include "platform/instancelock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/support/tempdir.h"

using velstora::InstanceLock;
using velstora::LockFolders;
using velstora::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Owns both ends, with -1 marking one already closed, so closing twice does no harm. A fork
// duplicates the descriptors, and each process has to close its own.
struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    r = fds[0];
    w = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (r >= 0) close(r);
    r = -1;
  }
  void CloseWrite() {
    if (w >= 0) close(w);
    w = -1;
  }
};

// Nobody writes to the pipes waited on here, so read blocks until the last write end is closed and
// then returns 0. An error returns -1 and ends the wait as well.
void WaitForEof(int fd) {
  char c;
  while (read(fd, &c, 1) > 0) {
  }
}

// A copy of the program in another process: waits for the start signal, tries the lock, reports
// what it got and holds it until told to end.
pid_t StartCopy(const LockFolders& folders, Pipe& start, Pipe& result, Pipe& hold) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The child inherits the write ends too. If it kept those of start and hold, it would wait for
    // itself forever.
    start.CloseWrite();
    result.CloseRead();
    hold.CloseWrite();
    WaitForEof(start.r);
    InstanceLock lock("AppMutex", folders);
    const char state = static_cast<char>(lock.State());
    if (write(result.w, &state, 1) != 1) _exit(2);
    WaitForEof(hold.r);
    // _exit runs no destructors, so the child's copy of the TempDir does not remove the folder the
    // parent still uses. The lock ends with the process.
    _exit(0);
  }
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

char ReadState(int fd) {
  char state = -1;
  EXPECT_EQ(read(fd, &state, 1), 1);
  return state;
}

LockFolders In(const TempDir& dir) {
  return {dir.path().string(), dir.path().string()};
}

}  // namespace

TEST(InstanceLock, SecondProcessIsRefusedUntilTheFirstEnds) {
  TempDir dir;
  {
    InstanceLock first("AppMutex", In(dir));
    ASSERT_EQ(first.State(), InstanceLock::Acquired);
    // A usable runtime folder holds the lock file directly, whereas the fallback under the
    // temporary root adds a subfolder.
    EXPECT_EQ(first.Path(), dir / "AppMutex");

    Pipe start, result, hold;
    const pid_t pid = StartCopy(In(dir), start, result, hold);
    start.CloseWrite();
    hold.CloseWrite();
    EXPECT_EQ(ReadState(result.r), InstanceLock::HeldByAnother);
    Reap(pid);
    EXPECT_EQ(first.State(), InstanceLock::Acquired);
  }
  // The first copy ended normally: the next start gets the lock, the file stays.
  EXPECT_TRUE(fs::exists(dir / "AppMutex"));
  InstanceLock next("AppMutex", In(dir));
  EXPECT_EQ(next.State(), InstanceLock::Acquired);
}

TEST(InstanceLock, KilledHolderNeverBlocksTheNextStart) {
  TempDir dir;
  Pipe start, result, hold;
  const pid_t pid = StartCopy(In(dir), start, result, hold);
  start.CloseWrite();
  // The byte is sent after the copy has tried the lock, so from here on the lock is held. Leaving
  // hold open keeps the copy alive until the kill.
  ASSERT_EQ(ReadState(result.r), InstanceLock::Acquired);
  {
    InstanceLock whileRunning("AppMutex", In(dir));
    EXPECT_EQ(whileRunning.State(), InstanceLock::HeldByAnother);
  }
  kill(pid, SIGKILL);
  // Waiting for the process to be gone comes before the next attempt, which could otherwise still
  // meet the old lock.
  const int status = Reap(pid);
  ASSERT_TRUE(WIFSIGNALED(status));

  InstanceLock after("AppMutex", In(dir));
  EXPECT_EQ(after.State(), InstanceLock::Acquired);
}

TEST(InstanceLock, OfManySimultaneousStartsExactlyOneRuns) {
  TempDir dir;
  constexpr int Copies = 20;
  Pipe start, result, hold;
  std::vector<pid_t> pids;
  for (int i = 0; i < Copies; ++i) pids.push_back(StartCopy(In(dir), start, result, hold));
  // With the parent's write end closed, a copy that died without reporting leads to end of file
  // instead of a read that blocks forever.
  result.CloseWrite();
  start.CloseWrite();  // all copies go at once

  int acquired = 0, refused = 0;
  for (int i = 0; i < Copies; ++i) {
    const char state = ReadState(result.r);
    acquired += state == InstanceLock::Acquired;
    refused += state == InstanceLock::HeldByAnother;
  }
  // Only now may the winner exit. Released earlier, it could free the lock for a late copy, and
  // two would count as acquired.
  hold.CloseWrite();
  for (pid_t pid : pids) Reap(pid);
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(refused, Copies - 1);
}

TEST(InstanceLock, FallsBackToAPrivateFolderUnderTheTemporaryRoot) {
  TempDir root;
  const std::string own = root / ("velstora-" + std::to_string(geteuid()));
  // An empty name, a relative path and a missing folder each rule out the runtime folder. The
  // second and third rounds also find the private folder already made by the first.
  for (const std::string& runtime :
       {std::string(), std::string("relative/run"), root / "missing"}) {
    SCOPED_TRACE(runtime);
    InstanceLock lock("AppMutex", {runtime, root.path().string()});
    EXPECT_EQ(lock.State(), InstanceLock::Acquired);
    EXPECT_EQ(lock.Path(), own + "/AppMutex");
  }
  struct stat st {};
  // lstat does not follow links, so a link to a folder would fail the check below.
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Whatever has been put in the way, the start neither hangs nor follows it: it runs unlocked.
TEST(InstanceLock, RefusesPlacesItCannotTrust) {
  struct Case {
    const char* what;
    void (*plant)(const TempDir& root, const std::string& own, const std::string& elsewhere);
  };
  const Case cases[] = {
      {"folder is a link",
       [](const TempDir&, const std::string& own, const std::string& elsewhere) {
         fs::create_directory_symlink(elsewhere, own);
       }},
      {"folder open to others",
       [](const TempDir&, const std::string& own, const std::string&) {
         fs::create_directory(own);
         // The umask applies when a folder is created, for instance turning 0777 into 0755, but
         // not to chmod.
         chmod(own.c_str(), 0777);
       }},
      {"lock file is a link",
       [](const TempDir&, const std::string& own, const std::string& elsewhere) {
         fs::create_directory(own);
         // The folder itself is acceptable this way, so the refusal must come from the lock file.
         chmod(own.c_str(), 0700);
         // The target does not exist. An open that followed the link and created it would leave a
         // file in elsewhere, which the emptiness check catches.
         fs::create_symlink(elsewhere + "/target", own + "/AppMutex");
       }},
      {"lock file is a FIFO",
       [](const TempDir&, const std::string& own, const std::string&) {
         fs::create_directory(own);
         chmod(own.c_str(), 0700);
         // Opening a FIFO for reading or writing alone normally waits for the other side, so a
         // plain open would hang here.
         mkfifo((own + "/AppMutex").c_str(), 0600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root, elsewhere;
    const std::string own = root / ("velstora-" + std::to_string(geteuid()));
    c.plant(root, own, elsewhere.path().string());
    InstanceLock lock("AppMutex", {"", root.path().string()});
    EXPECT_EQ(lock.State(), InstanceLock::Unavailable);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  }
}

TEST(InstanceLock, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  TempDir root;
  const std::string own = root / "velstora-0";
  fs::create_directory(own);
  chmod(own.c_str(), 0700);
  // The mode stays 0700 and root could write here anyway, so only a look at the owner can lead to
  // the refusal.
  ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
  InstanceLock lock("AppMutex", {"", root.path().string()});
  EXPECT_EQ(lock.State(), InstanceLock::Unavailable);
  EXPECT_FALSE(fs::exists(own + "/AppMutex"));
}

TEST(InstanceLock, NamesThatAreNotAPlainFileNameLockNothing) {
  TempDir dir;
  // Joined to the folder, these would name the folder itself, its parent or something in another
  // folder.
  for (const char* name : {"", ".", "..", "a/b", "/AppMutex"}) {
    SCOPED_TRACE(name);
    InstanceLock lock(name, In(dir));
    EXPECT_EQ(lock.State(), InstanceLock::Unavailable);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
