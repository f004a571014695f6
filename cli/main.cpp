/*
 * Hands the arguments and the console's streams to RunCli and returns its exit code.
 */
#include <iostream>

#include "cli/runcli.h"
#include "platform/cliargs.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  velstora::ConsoleOutput console;
  return velstora::cli::RunCli(velstora::CommandLineArguments(argc, argv), console.Out(),
                               console.Err());
}
