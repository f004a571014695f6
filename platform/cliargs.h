#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velstora {

// What a command-line program takes from its system and gives back to it, in UTF-8.

// The arguments it was started with, without its own name. On Windows they come from the wide
// command line, so any name reaches us whatever the console's code page; elsewhere argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The standard output and error for UTF-8 text. A Windows console is given the text as UTF-16,
// so Japanese shows whatever its code page; redirected, the bytes go as they are. Elsewhere
// std::cout and std::cerr. What is still buffered is written when this goes.
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  std::ostream& Out();
  std::ostream& Err();

 private:
  struct TStreams;
  std::unique_ptr<TStreams> FStreams;
};

}  // namespace velstora
