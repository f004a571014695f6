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

// What redirected standard output (a file, a pipe) is written in.
enum class RedirectedText {
  CodePage,  // the console's code page, else the system's ANSI one, as other Windows programs do
  Utf8,      // UTF-8 as it is (JSON, which is UTF-8 by definition)
};

// The standard output and error for UTF-8 text. A Windows console is given the text as UTF-16,
// so Japanese shows whatever its code page; a window program without a console of its own
// writes to the console it was started from. Redirected, output and error are written in the
// console's (or the system's) code page with Windows line ends, unless out asks for UTF-8 or
// the environment variable VELSTORA_UTF8 is set to 1, which asks for UTF-8 on both. Elsewhere
// std::cout and std::cerr in UTF-8. What is still buffered is written when this goes.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(RedirectedText out = RedirectedText::CodePage);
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
