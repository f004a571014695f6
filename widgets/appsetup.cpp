#include "widgets/appsetup.h"
#include "widgets/fontnames.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QRawFont>
#include <QStringList>
#include <QTranslator>

#include <mutex>
#include <utility>
#include <vector>

#include "widgets/accessibility.h"
#include "widgets/texts.h"

namespace {

struct Face {
  QString Family;     // as the font database lists it, the name a QFont asks for
  QStringList Names;  // every name the face has, that one first
};

bool Ascii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0x7F) return false;
  return true;
}

// The installed Japanese faces, each with all its names: the database lists a face by the
// name of the locale (Japanese under a Japanese Windows), the preferred lists name it in English.
// A face listed in ASCII is listed by its English name already: only the others are opened for
// their names, which costs a start in the C locale nothing.
std::vector<Face> JapaneseFaces() {
  std::vector<Face> faces;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) continue;
    Face face{family, {family}};
    const QRawFont raw = Ascii(family) ? QRawFont() : QRawFont::fromFont(QFont(family));
    if (raw.isValid()) {
      for (const QString& name : velstora::FamilyNames(raw.fontTable("name")))
        if (!face.Names.contains(name, Qt::CaseInsensitive)) face.Names << name;
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

bool Named(const Face& face, const QString& name) {
  return face.Names.contains(name, Qt::CaseInsensitive);
}

// Installed faces from the preferred list, then any other Japanese Gothic, best first.
QStringList StandIns(const std::vector<Face>& faces, const QStringList& preferred) {
  QStringList found;
  for (const QString& name : preferred) {
    for (const Face& face : faces)
      if (Named(face, name) && !found.contains(face.Family)) found << face.Family;
  }
  for (const Face& face : faces) {
    if (found.contains(face.Family)) continue;
    for (const QString& name : face.Names) {
      if (name.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive) ||
          name.contains(QString::fromUtf8(velstora::texts::GothicWord)) ||
          name.contains(QStringLiteral("Sans"), Qt::CaseInsensitive)) {
        found << face.Family;
        break;
      }
    }
  }
  return found;
}

// Qt's own translation, read when Qt first asks for one of its texts: the editor window shows
// none of them, so a session that opens no dialog or menu of Qt's never reads the file.
class QtTranslation : public QTranslator {
 public:
  explicit QtTranslation(QObject* parent) : QTranslator(parent) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    // Qt asks for the layout direction as the translation is installed. Japanese runs left to
    // right, which is what no answer means: nothing needs reading for that.
    if (qstrcmp(context, "QGuiApplication") == 0 && qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
      return {};
    // Qt may ask from any thread.
    std::call_once(FRead, [this] {
      (void)FTranslation.load(QStringLiteral("qtbase_ja"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    return FTranslation.translate(context, sourceText, disambiguation, n);
  }
  // Taken as a translation before it is read; a file that cannot be read answers nothing.
  bool isEmpty() const override { return false; }

 private:
  mutable std::once_flag FRead;
  mutable QTranslator FTranslation;
};

}  // namespace

namespace velstora {

void SetUpApplication(QApplication& app) {
  // The windows ask for the Windows faces by name; these are metric-compatible stand-ins.
  const std::vector<Face> faces = JapaneseFaces();
  QFont::insertSubstitutions(
      QString::fromUtf8(texts::PGothicFace),
      StandIns(faces, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                       QStringLiteral("TakaoPGothic"), QStringLiteral("VL PGothic"),
                       QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")}));
  QFont::insertSubstitutions(
      QString::fromUtf8(texts::GothicFace),
      StandIns(faces, {QStringLiteral("IPAGothic"), QStringLiteral("TakaoGothic"),
                       QStringLiteral("VL Gothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                       QStringLiteral("IPAPGothic")}));

  InstallQtTranslation(app);
  InstallAccessibility();
}

void InstallQtTranslation(QCoreApplication& app) {
  QCoreApplication::installTranslator(new QtTranslation(&app));
}

}  // namespace velstora
