#pragma once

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
};

// Why the system lacks the feature, or nullopt when it has it.
std::optional<std::string> Lacks(Feature feature);

// The process's own id, as the system's process list knows it.
long ProcessId();

// A FIFO at the name; false when none could be made.
bool MakeFifo(const std::string& name);

}  // namespace velstora::testing

// Skips the running test when the system lacks the feature.
#define VELSTORA_SKIP_WITHOUT(feature) \
  if (const auto why = ::velstora::testing::Lacks(feature); why.has_value()) GTEST_SKIP() << *why
