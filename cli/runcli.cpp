#include "cli/runcli.h"

#include "cli/args.h"
#include "cli/clierror.h"

namespace velstora::cli {
namespace {

int Run(const CommandLine& line, std::ostream& out, std::ostream& err, const CliHooks& hooks) {
  switch (line.Kind) {
    case CommandKind::Help:
      PrintHelp(out);
      return ExitOk;
    case CommandKind::Version:
      PrintVersion(out);
      return ExitOk;
    case CommandKind::Show:
      return ShowCommand(line, out);
    case CommandKind::Set:
      return SetCommand(line, err, hooks);
    case CommandKind::Diff:
      return DiffCommand(line, out, err);
    case CommandKind::Restore:
      return RestoreCommand(line, out, hooks);
    case CommandKind::History:
      return HistoryCommand(line, out, err);
  }
  return ExitUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks) {
  int code = ExitOk;
  try {
    code = Run(ParseCommandLine(args), out, err, hooks);
  } catch (const UsageError& e) {
    err << e.what() << '\n' << SeeHelpText << '\n';
    return e.Code();
  } catch (const CliError& e) {
    err << e.what() << '\n';
    return e.Code();
  } catch (const Exception& e) {
    // As the window's error report shows an exception that reaches it.
    err << e.what() << ".\n";
    return ExitUsage;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return ExitUsage;
  }
  out.flush();
  if (!out) {
    err << OutputFailedText << '\n';
    return ExitWrite;
  }
  return code;
}

}  // namespace velstora::cli
