/*
 * Runs one command line from its words to an exit code. RunCli parses the arguments, Run
 * dispatches the request, and the exceptions caught here become a message on err and a code.
 */
#include "cli/runcli.h"

#include "cli/args.h"
#include "cli/clierror.h"
#include "cli/commands.h"

namespace velstora::cli {
namespace {

int Run(const CommandLine& line, const CommandIo& io) {
  switch (line.Asked) {
    case Request::Help:
      PrintHelp(io.Out);
      return ExitOk;
    case Request::Version:
      PrintVersion(io.Out);
      return ExitOk;
    case Request::Command:
      return line.Named->Run(line, io);
  }
  // Reached only if Asked holds none of the listed values.
  return ExitUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks) {
  int code = ExitOk;
  try {
    code = Run(ParseCommandLine(args), CommandIo{out, err, hooks});
  } catch (const UsageError& e) {
    err << e.what() << '\n' << SeeHelpText << '\n';
    return e.Code();
  } catch (const CliError& e) {
    err << e.what() << '\n';
    return e.Code();
  } catch (const standin::Exception& e) {
    // As the window's error report shows an exception that reaches it.
    err << e.what() << ".\n";
    return ExitUsage;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return ExitUsage;
  }
  // Buffered output may fail only when flushed, so the stream is checked afterwards; a failure
  // replaces the command's own code, even diff's 1.
  out.flush();
  if (!out) {
    err << OutputFailedText << '\n';
    return ExitWrite;
  }
  return code;
}

}  // namespace velstora::cli
