#include "platform/cliargs.h"

namespace velstora {

// Alone in its file: the window takes its arguments from here, and must not pull in the
// standard streams' start-up (their locale work is a third of a megabyte of memory).
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // With argc 0, argv + 1 would lie beyond argv + argc.
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace velstora
