/*
 * Lends out std::cout and std::cerr themselves, whatever RedirectedText asks for, and flushes
 * std::cout at destruction.
 */
#include "platform/cliargs.h"

#include <iostream>

namespace velstora {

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
