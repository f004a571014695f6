#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velstora::testing {

// The system the tests run on, so that one test runs on each. Where a system lacks what a case
// needs, the case skips, giving the reason that Lacks returns.
enum class Feature {
  ModeBits,           // owner, group and other bits; Windows has only a read-only attribute
  Fifos,              // named pipes in the file system
  SymbolicLinks,      // made by an ordinary user
  UnwritableFolders,  // a folder whose permissions refuse new files to the test
  UnreadableFiles,    // a file whose permissions refuse reading to the test
  FixedChangeTimes,   // a change time that no writer of the file can set
  NoDataFolder,       // an environment after which no folder for the user's data is known
  WildcardNames,      // "*" and "?" inside file names
};

// Why the system lacks the feature, or nullopt when it has it.
std::optional<std::string> Lacks(Feature feature);

// The process's own id, as the system's process list knows it.
long ProcessId();

// A FIFO at the name; false when none could be made.
bool MakeFifo(const std::string& name);

// A device that any program may open: /dev/null, NUL on Windows.
std::string NullDevice();

// Sets an environment variable of the process (nullopt removes it), for the C runtime and the
// system's own calls alike; values are UTF-8.
void SetVariable(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> Variable(const std::string& name);

// The variable that names the folder for the user's data: XDG_DATA_HOME, on Windows LOCALAPPDATA.
const char* DataFolderVariable();

// Sets the file's modification time, its access time kept, as finely as the system keeps it (to
// 100 ns on Windows); false when it could not be set.
bool SetModifiedTime(const std::string& name, std::int64_t seconds, std::int64_t nanoseconds);

// The longest name of a folder entry and the longest path the system takes, in the units of its
// names (bytes; UTF-16 units on Windows, where a path has MAX_PATH, its end included).
std::size_t NameMax();
std::size_t PathMax();

}  // namespace velstora::testing

// Skips the running test when the system lacks the feature.
#define VELSTORA_SKIP_WITHOUT(feature) \
  if (const auto why = ::velstora::testing::Lacks(feature); why.has_value()) GTEST_SKIP() << *why
