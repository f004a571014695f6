#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/messages.h"
#include "base/exceptions.h"
#include "base/version.h"
#include "platform/display.h"
#include "platform/terminaltext.h"
#include "widgets/appsetup.h"

namespace velstora::app {
namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// As velstora-cli writes: a Windows console shows it whatever its code page.
void Print(TerminalStream stream, const std::string& text) {
  WriteTerminalText(stream, text);
}

// The options QGuiApplication and QApplication take out of the command line, by whether a value
// follows. Any of them may be written with one dash or two.
constexpr std::array<std::string_view, 18> QtValueOptions{"platform",
                                                          "platformpluginpath",
                                                          "platformtheme",
                                                          "plugin",
                                                          "qwindowgeometry",
                                                          "qwindowicon",
                                                          "qwindowtitle",
                                                          "display",
                                                          "geometry",
                                                          "title",
                                                          "name",
                                                          "session",
                                                          "style",
                                                          "stylesheet",
                                                          "visual",
                                                          "inputstyle",
                                                          "im",
                                                          "fontengine"};
constexpr std::array<std::string_view, 6> QtFlagOptions{"reverse", "widgetcount", "nograb",
                                                        "dograb",  "sync",        "testability"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view known : names)
    if (known == name) return true;
  return false;
}

// A name made absolute against the current folder, as the dialog's choice is. Through char8_t,
// because a path made from a plain string reads it in the ANSI code page on Windows; elsewhere
// the bytes pass as they are, whatever their encoding.
std::string Absolute(const std::string& name) {
  const std::filesystem::path path(std::u8string(name.begin(), name.end()));
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return name;
  // In the system's own form (backslashes on Windows), as the dialog gives it.
  const std::u8string text = absolute.make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

// Help and version, and one optional file, in Qt's parser for its Japanese help text.
void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(Q(DescriptionText));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(
      QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, Q(HelpOptionText)));
  parser.addOption(
      QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, Q(VersionOptionText)));
  parser.addPositionalArgument(QStringLiteral("FILE"), Q(FileArgumentText),
                               QStringLiteral("[FILE]"));
}

}  // namespace

StartRequest ReadStartArguments(const std::vector<std::string>& arguments) {
  StartRequest request;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name(argument);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    std::string_view value;
    bool hasValue = false;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    if (!hasValue && (name == "h" || name == "help")) {
      request.Help = true;
    } else if (!hasValue && (name == "v" || name == "version")) {
      request.Version = true;
    } else if (!hasValue && Among(QtFlagOptions, name)) {
    } else if (Among(QtValueOptions, name) && (hasValue || i + 1 < arguments.size())) {
      if (!hasValue) value = arguments[++i];
      if (name == "platform") request.Platform = std::string(value);
    } else {
      PrintUsageError(SubstituteArg(UnknownOptionText, argument));
      request.ExitCode = ExitUsage;
      return request;
    }
  }
  if (request.Help || request.Version) return request;
  if (files.size() > 1) {
    PrintUsageError(TooManyFilesText);
    request.ExitCode = ExitUsage;
    return request;
  }
  // An empty name stays empty: the read reports it as the dialog's read would.
  if (!files.empty())
    request.File = files.front().empty() ? std::string() : Absolute(files.front());
  return request;
}

bool DisplayAvailable(const StartRequest& request) {
  return velstora::DisplayAvailable(request.Platform);
}

int AnswerOnTerminal(int argc, char** argv, const StartRequest& request) {
  // An application object without windows needs no display; it gives Qt's help texts in
  // Japanese and the program's name.
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationVersion(QString::fromUtf8(VersionText));
  InstallQtTranslation(core);
  if (request.Help) {
    QCommandLineParser parser;
    Describe(parser);
    Print(TerminalStream::Out, parser.helpText().toStdString());
  } else {
    Print(TerminalStream::Out, (QCoreApplication::applicationName() + u' ' +
                                QCoreApplication::applicationVersion() + u'\n')
                                   .toStdString());
  }
  return 0;
}

void PrintUsageError(const std::string& message) {
  Print(TerminalStream::Err, message + '\n' + SeeHelpText + '\n');
}

}  // namespace velstora::app
