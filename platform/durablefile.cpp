/*
 * Builds and recognises temporary file names, splits paths and waits for locks. Given a base,
 * TemporaryOwner matches against the same TemporaryPrefix that TemporaryName builds on, so both
 * need the same base and nameMax. WaitForLock knows nothing of the lock itself and leaves each try
 * to its caller.
 */
#include "platform/durablefile.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

namespace velstora {
namespace {

constexpr std::string_view Tag = ".velstora-";
constexpr std::string_view Extension = ".tmp";

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::size_t LastSeparator(const std::string& path) {
  for (std::size_t at = path.size(); at > 0; --at)
    if (IsSeparator(path[at - 1])) return at - 1;
  return std::string::npos;
}

}  // namespace

std::string TemporaryPrefix(const std::string& base, std::size_t nameMax) {
  // With nameMax 255 the first 213 bytes of base stay; at 42 or less none do, and the test keeps
  // the unsigned subtraction from wrapping.
  const std::size_t keep = nameMax > TemporaryNameRoom ? nameMax - TemporaryNameRoom : 0;
  return "." + base.substr(0, keep) + std::string(Tag);
}

std::string TemporaryName(const std::string& base, std::size_t nameMax) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = TemporaryPrefix(base, nameMax);
  name.append(std::to_string(CurrentProcess())).append("-");
  // The atomic counter separates names that threads of one process make in the same tick.
  name.append(std::to_string(counter++)).append("-").append(std::to_string(tick & 0xffffff));
  return name.append(Extension);
}

std::optional<unsigned long> TemporaryOwner(const std::string& name, const std::string& base,
                                            std::size_t nameMax) {
  std::size_t at;
  if (base.empty()) {
    if (!name.starts_with('.')) return std::nullopt;
    // The last tag counts, since a base may itself contain one: .a.velstora-b.velstora-12-0-5.tmp
    // gives 12.
    at = name.rfind(Tag);
    if (at == std::string::npos) return std::nullopt;
    at += Tag.size();
  } else {
    const std::string prefix = TemporaryPrefix(base, nameMax);
    if (!name.starts_with(prefix)) return std::nullopt;
    at = prefix.size();
  }
  if (!name.ends_with(Extension)) return std::nullopt;
  unsigned long pid = 0;
  std::size_t digits = 0;
  // Stops after ten digits, so an eleventh fails the dash test below.
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 10; ++at, ++digits)
    pid = pid * 10 + static_cast<unsigned long>(name[at] - '0');
  if (digits == 0 || pid == 0 || at >= name.size() || name[at] != '-') return std::nullopt;
  return pid;
}

std::string FolderOf(const std::string& path) {
  const auto slash = LastSeparator(path);
  if (slash == std::string::npos) return ".";
  // A separator at the very start is kept as the root: /save gives / and not an empty string.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WaitForLock(const std::function<LockTry()>& tryOnce, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    switch (tryOnce()) {
      case LockTry::Taken:
        return true;
      case LockTry::Failed:
        return false;
      case LockTry::Busy:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    // Checked after the try, so even a zero timeout gets one attempt.
    if (now >= deadline) return false;
    // The last sleep is cut to the time left, so one more try follows at the deadline.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace velstora
