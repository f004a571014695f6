#include "platform/cliargs.h"

#include <iostream>

namespace velstora {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

struct ConsoleOutput::TStreams {};

ConsoleOutput::ConsoleOutput(RedirectedText) {}
ConsoleOutput::~ConsoleOutput() {
  std::cout.flush();
}

std::ostream& ConsoleOutput::Out() {
  return std::cout;
}

std::ostream& ConsoleOutput::Err() {
  return std::cerr;
}

}  // namespace velstora
