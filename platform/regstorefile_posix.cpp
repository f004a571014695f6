/*
 * Finds, reads and rewrites the per-user store file. Loading takes no lock and treats an
 * unopenable file as empty. RewriteRegStore is the one way to change it: it takes the lock, reads
 * the file, applies the change and replaces the file, in that order, and fails with
 * ERegistryException.
 */
#include "platform/regstorefile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "platform/fd.h"
#include "platform/fileops.h"

namespace velstora {

std::optional<std::string> RegistryStorePath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is passed over in favour of the home folder.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    base = config;
  } else {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
      home = env;
    } else {
      passwd entry{};
      passwd* result = nullptr;
      std::vector<char> buffer(16384);
      // A user without an entry still gives 0, with result left null, hence the separate test.
      // pw_dir points into buffer and is copied to home while buffer lives.
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
          result != nullptr && result->pw_dir != nullptr)
        home = result->pw_dir;
    }
    if (home.empty()) return std::nullopt;
    base = home + "/.config";
  }
  return base + "/velstora/registry.reg";
}

RegStoreText ReadRegStoreText(const std::string& name) {
  RegStoreText result;
  const UniqueFd fd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return result;
  struct stat info {};
  // Checked on the open descriptor, so the file examined is the very one that is read.
  if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;

  // Up to one byte past the limit, which tells an oversized file from one of exactly the limit.
  // The size the file has now is only where to start: it may grow while we read.
  constexpr std::size_t Most = MaxRegistryFileSize + 1;
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  std::string text;
  // The spare byte lets the loop see the end without growing the buffer: for 100 bytes it holds
  // 101, the first read can take 100 and the next returns 0. It also keeps the size above zero,
  // which the doubling below needs.
  text.resize(size < Most ? size + 1 : Most);
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (got == Most) break;
      text.resize(got * 2 < Most ? got * 2 : Most);
    }
    const ssize_t n = read(fd.Get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > MaxRegistryFileSize) {
    got = MaxRegistryFileSize;
    result.Whole = false;
  }
  text.resize(got);
  result.Text = std::move(text);
  return result;
}

RegStoreFile LoadRegStoreFile(const std::string& name) {
  const RegStoreText file = ReadRegStoreText(name);
  return {RegStore::Parse(file.Text), file.Whole};
}

RegStore LoadRegStoreKey(std::string_view path) {
  const auto name = RegistryStorePath();
  if (!name) return {};
  return RegStore::ParseKey(ReadRegStoreText(*name).Text, path);
}

namespace {

bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.rfind('/');
  // Creates the parents first, by recursion; slash > 0 stops it at the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
    return false;
  // EEXIST means somebody else made the folder after the stat above, which is as good.
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An exclusive flock on a side file, held while the store is read and rewritten, so that two
// processes writing at once both keep their values. Gives up after a few seconds rather than hang
// behind a process that never lets go.
class StoreLock {
 public:
  explicit StoreLock(const std::string& store) {
    const std::string folder = store.substr(0, store.rfind('/'));
    if (!MakeFolders(folder)) throw ERegistryException("フォルダ " + folder + " を作成できません");
    const std::string name = store + ".lock";
    // flock holds the opened file, not its name, so a lock on the store itself would not carry
    // over to a file put in its place.
    FHandle.Reset(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!FHandle.Valid()) throw ERegistryException("ﾌｧｲﾙ " + name + " を開けません");
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Tries without blocking, every 5 milliseconds, so that the deadline can be kept; errors other
    // than a held lock or a signal fail at once.
    while (flock(FHandle.Get(), LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline)
        throw ERegistryException("ﾌｧｲﾙ " + name + " をロックできません");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  // The lock lasts as long as this descriptor is open.
  UniqueFd FHandle;
};

}  // namespace

RegStore RewriteRegStore(const std::function<void(RegStore&)>& change) {
  const auto name = RegistryStorePath();
  if (!name) throw ERegistryException("レジストリの保存先がありません");
  // Taken before the read: a store read earlier could lack another process's values, and writing
  // it back would drop them.
  StoreLock lock(*name);
  RegStoreFile file = LoadRegStoreFile(*name);
  // Writing back a store that was cut at the limit would lose the rest of the file.
  if (!file.Whole) throw ERegistryException("ﾌｧｲﾙ " + *name + " が大きすぎます");
  change(file.Store);
  const std::string text = file.Store.Serialize();
  try {
    AtomicReplaceFile(*name, text.data(), text.size());
  } catch (const ERegistryException&) {
    throw;
  } catch (const Exception& error) {
    throw ERegistryException(error.what());
  }
  // file.Store is a member, not a local of its own, so without the move it would be copied.
  return std::move(file.Store);
}

}  // namespace velstora
