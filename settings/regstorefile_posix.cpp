#include "settings/regstorefile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/exceptions.h"
#include "platform/durablefile.h"
#include "platform/durablereplace_posix.h"
#include "platform/fd.h"
#include "settings/registrytexts.h"

namespace velstora {

std::optional<std::string> RegistryStorePath() {
  std::string base;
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
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
          result != nullptr && result->pw_dir != nullptr)
        home = result->pw_dir;
    }
    if (home.empty()) return std::nullopt;
    base = home + "/.config";
  }
  return base + "/velstora/registry.reg";
}

namespace {

// What can be read of the store at name in folder (AT_FDCWD: name as it stands).
RegStoreText ReadRegStoreTextAt(int folder, const char* name) {
  RegStoreText result;
  const UniqueFd fd(openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return result;
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;

  // Up to one byte past the limit, which tells an oversized file from one of exactly the limit.
  // The size the file has now is only where to start: it may grow while we read.
  constexpr std::size_t Most = MaxRegistryFileSize + 1;
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  std::string text;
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

}  // namespace

RegStoreText ReadRegStoreText(const std::string& name) {
  return ReadRegStoreTextAt(AT_FDCWD, name.c_str());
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

// Makes the folder and any missing folder above it, each private to us as it is made; mkdir
// never follows a link at the name it makes, and something else already there fails.
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
    return false;
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The store's folder, opened once: the lock, the temporary file and the store are then reached
// through it, so the folder checked is the folder written, whatever is renamed meanwhile. A folder
// we may write but not read is held as a path alone and cannot be synced itself.
UniqueFd OpenStoreFolder(const std::string& folder) {
  if (!MakeFolders(folder)) throw standin::ERegistryException(SubstituteArg(NoFolderText, folder));
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid() && errno == EACCES)
    fd.Reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) throw standin::ERegistryException(SubstituteArg(NoFolderText, folder));
  return fd;
}

// An exclusive flock on a side file, held while the store is read and rewritten, so that two
// processes writing at once both keep their values. Gives up after a few seconds rather than hang
// behind a process that never lets go.
class StoreLock {
 public:
  StoreLock(int folder, const std::string& store) {
    const std::string name = store + ".lock";
    const std::string base = name.substr(name.rfind('/') + 1);
    FHandle.Reset(openat(folder, base.c_str(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    struct stat info {};
    if (!FHandle.Valid() || fstat(FHandle.Get(), &info) != 0 || !S_ISREG(info.st_mode))
      throw standin::ERegistryException(SubstituteArg(NoLockText, name));
    const bool taken = WaitForLock(
        [this] {
          if (flock(FHandle.Get(), LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
          return errno == EWOULDBLOCK || errno == EINTR ? LockTry::Busy : LockTry::Failed;
        },
        std::chrono::seconds(5));
    if (!taken) throw standin::ERegistryException(SubstituteArg(NoLockText, name));
  }

 private:
  UniqueFd FHandle;
};

// Replaces the store with text through the durable writer: the file at the name is whole at
// every moment, a link at the name is itself replaced (nothing it points to is ever opened for
// writing), and a store file keeps its mode bits, owner and group; where they cannot be kept, or
// the name holds a folder, a FIFO or a file we may not write, nothing changes.
void ReplaceStore(int folder, const std::string& store, const std::string& text) {
  try {
    ReplaceNameAt(folder, store.substr(store.rfind('/') + 1), store, text.data(), text.size());
  } catch (const standin::EStreamError&) {
    throw standin::ERegistryException(SubstituteArg(NotWrittenText, store));
  }
}

}  // namespace

RegStore RewriteRegStore(const std::function<void(RegStore&)>& change) {
  const auto name = RegistryStorePath();
  if (!name) throw standin::ERegistryException(NoStoreText);
  const UniqueFd folder = OpenStoreFolder(name->substr(0, name->rfind('/')));
  const StoreLock lock(folder.Get(), *name);
  // A link at the name is read through, so that what its file holds goes into the store that
  // replaces it.
  const std::string base = name->substr(name->rfind('/') + 1);
  const RegStoreText read = ReadRegStoreTextAt(folder.Get(), base.c_str());
  if (!read.Whole) throw standin::ERegistryException(SubstituteArg(TooLargeText, *name));
  RegStore store = RegStore::Parse(read.Text);
  change(store);
  ReplaceStore(folder.Get(), *name, store.Serialize());
  return store;
}

}  // namespace velstora
