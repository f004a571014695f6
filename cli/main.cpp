#include <algorithm>
#include <iostream>

#include "cli/runcli.h"
#include "platform/cliargs.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const auto args = velstora::CommandLineArguments(argc, argv);
  // JSON is UTF-8 wherever it goes; tables and messages go in the console's code page.
  const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
  velstora::ConsoleOutput console(json ? velstora::RedirectedText::Utf8
                                       : velstora::RedirectedText::CodePage);
  return velstora::cli::RunCli(args, console.Out(), console.Err());
}
