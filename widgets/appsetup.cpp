#include "widgets/appsetup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include "widgets/accessibility.h"

namespace {

// Installed faces from the preferred list, then any other Japanese Gothic, best first.
QStringList StandIns(const QStringList& preferred) {
  const QStringList installed = QFontDatabase::families();
  QStringList found;
  for (const QString& family : preferred) {
    if (installed.contains(family, Qt::CaseInsensitive)) found << family;
  }
  for (const QString& family : installed) {
    if (found.contains(family, Qt::CaseInsensitive)) continue;
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) continue;
    const bool gothic = family.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive) ||
                        family.contains(QStringLiteral("ゴシック")) ||
                        family.contains(QStringLiteral("Sans"), Qt::CaseInsensitive);
    if (gothic) found << family;
  }
  return found;
}

}  // namespace

namespace velstora {

void SetUpApplication(QApplication& app) {
  // The windows ask for the Windows faces by name; these are metric-compatible stand-ins.
  QFont::insertSubstitutions(
      QStringLiteral("ＭＳ Ｐゴシック"),
      StandIns({QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                QStringLiteral("TakaoPGothic"), QStringLiteral("VL PGothic"),
                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")}));
  QFont::insertSubstitutions(
      QStringLiteral("ＭＳ ゴシック"),
      StandIns({QStringLiteral("IPAGothic"), QStringLiteral("TakaoGothic"),
                QStringLiteral("VL Gothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                QStringLiteral("IPAPGothic")}));

  InstallQtTranslation(app);
  InstallAccessibility();
}

void InstallQtTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace velstora
