#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <ostream>

#include "app/messages.h"
#include "platform/cliargs.h"
#include "platform/version.h"
#include "widgets/appsetup.h"

namespace velstora::app {
namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

enum class Stream { Out, Err };

// Through the console output of velstora-cli: a Windows console shows it whatever its code page.
void Print(Stream stream, const QString& text) {
  ConsoleOutput console;
  std::ostream& out = stream == Stream::Out ? console.Out() : console.Err();
  out << text.toStdString();
  out.flush();
}

const QString Help = QStringLiteral("help");
const QString Version = QStringLiteral("version");

// Help and version, and one optional file. "-platform xcb" and Qt's other options are taken
// by the QApplication before the second parse, so single-dash words are options of one name.
// Our own help and version options: Qt's translation lacks the texts of its built-in ones.
void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(Q(DescriptionText));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(QCommandLineOption({QStringLiteral("h"), Help}, Q(HelpOptionText)));
  parser.addOption(QCommandLineOption({QStringLiteral("v"), Version}, Q(VersionOptionText)));
  parser.addPositionalArgument(QStringLiteral("FILE"), Q(FileArgumentText),
                               QStringLiteral("[FILE]"));
}

}  // namespace

std::optional<int> AnswerOnTerminal(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  {
    // Other mistakes are for the second parse, once Qt has taken its own options.
    QCommandLineParser probe;
    Describe(probe);
    probe.parse(arguments);
    if (!probe.isSet(Help) && !probe.isSet(Version)) return std::nullopt;
  }
  // An application object without windows needs no display; it gives Qt's help texts in
  // Japanese and the program's name.
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationVersion(QString::fromLatin1(VersionText));
  InstallQtTranslation(core);
  QCommandLineParser parser;
  Describe(parser);
  parser.parse(QCoreApplication::arguments());
  if (parser.isSet(Help)) {
    Print(Stream::Out, parser.helpText());
  } else {
    Print(Stream::Out, QCoreApplication::applicationName() + u' ' +
                           QCoreApplication::applicationVersion() + u'\n');
  }
  return 0;
}

StartRequest ReadStartArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(arguments)) {
    Print(Stream::Err, parser.errorText() + u'\n' + Q(SeeHelpText) + u'\n');
    return {ExitUsage, std::nullopt};
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    Print(Stream::Err, Q(TooManyFilesText) + u'\n' + Q(SeeHelpText) + u'\n');
    return {ExitUsage, std::nullopt};
  }
  if (files.isEmpty()) return {};
  // An empty name stays empty: the read reports it as the dialog's read would.
  const QString& file = files.first();
  // In the system's own form (backslashes on Windows), as the dialog gives it.
  return {std::nullopt,
          file.isEmpty() ? std::string()
                         : QDir::toNativeSeparators(QDir::current().filePath(file)).toStdString()};
}

}  // namespace velstora::app
