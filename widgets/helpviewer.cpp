#include "widgets/helpviewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "base/exceptions.h"
#include "widgets/form.h"
#include "widgets/msgbox.h"
#include "widgets/texts.h"

namespace {

constexpr int Gap = 8;                // between the owner's frame and the viewer's
constexpr int NarrowestViewer = 320;  // narrower than this, a topic is hard to read

// A form, so that it is kept wholly on the screen as the program's other windows are, also when
// the window manager's frame arrives after it was placed.
class HelpWindow : public TForm {
 public:
  explicit HelpWindow(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("helpViewer"));
    // Help left open must not keep the program alive once the editor has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("helpBrowser"));
    Browser->setFont(QFont(QString::fromUtf8(velstora::texts::PGothicFace), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(560, 480);
  }

  QTextBrowser* Browser;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    TForm::keyPressEvent(event);
  }
};

QPointer<HelpWindow> Viewer;

// A new viewer opens beside the window that asked for it, so that it does not cover the editor
// when the window manager leaves the placing to the program.
void PlaceBeside(QWidget& viewer, const QWidget* owner) {
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The bounds are outer ones; a frame already known is kept out of the size asked for.
  viewer.winId();
  const QSize frame = viewer.frameGeometry().size() - viewer.size();
  const QRect bounds = velstora::HelpViewerBounds(
      screen->availableGeometry(), owner != nullptr ? owner->frameGeometry() : QRect(),
      viewer.size() + frame);
  viewer.resize(bounds.size() - frame);
  viewer.move(bounds.topLeft());
}

QString FolderPath(const std::string& folder) {
  return QDir::cleanPath(QString::fromStdString(folder));
}

}  // namespace

namespace velstora {

std::vector<std::string> HelpFolders(const std::string& programFolder) {
  const QString program = FolderPath(programFolder);
  const QString candidates[] = {
      QDir::cleanPath(program + QStringLiteral("/../share/velstora")),
      program,
      FolderPath(VELSTORA_DATADIR),
      QDir::currentPath(),
  };
  // An installation in its configured place names the same data folder twice: look once.
  std::vector<std::string> folders;
  for (const QString& folder : candidates) {
    const std::string path = folder.toStdString();
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  }
  return folders;
}

std::vector<std::string> HelpFolders() {
  return HelpFolders(QCoreApplication::applicationDirPath().toStdString());
}

QRect HelpViewerBounds(const QRect& area, const QRect& owner, const QSize& wanted) {
  const int height = std::min(wanted.height(), area.height());
  if (owner.isEmpty()) {
    const int width = std::min(wanted.width(), area.width());
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
            height};
  }
  const int top = std::clamp(owner.top(), area.top(), area.bottom() + 1 - height);
  const int rightStart = owner.right() + 1 + Gap;
  const int rightRoom = area.right() + 1 - rightStart;
  const int leftEnd = owner.left() - Gap;
  const int leftRoom = leftEnd - area.left();
  if (wanted.width() <= rightRoom) return {rightStart, top, wanted.width(), height};
  if (wanted.width() <= leftRoom) return {leftEnd - wanted.width(), top, wanted.width(), height};
  if (std::max(rightRoom, leftRoom) >= NarrowestViewer) {
    if (rightRoom >= leftRoom) return {rightStart, top, rightRoom, height};
    return {area.left(), top, leftRoom, height};
  }
  // No room beside it: inside the screen, on the owner's roomier side as far as it goes.
  const int width = std::min(wanted.width(), area.width());
  const int left = rightRoom >= leftRoom ? area.right() + 1 - width : area.left();
  return {left, top, width, height};
}

std::string FindHelpFile(const std::string& helpFile, const std::vector<std::string>& folders) {
  const QString name = QString::fromStdString(helpFile);
  if (name.isEmpty()) return {};
  if (name.contains(QLatin1Char('/'))) {
    return QFileInfo(name).isFile() ? QFileInfo(name).absoluteFilePath().toStdString()
                                    : std::string();
  }
  for (const std::string& folder : folders) {
    const QFileInfo candidate(QDir(QString::fromStdString(folder)), name);
    if (candidate.isFile()) return candidate.absoluteFilePath().toStdString();
  }
  return {};
}

QWidget* HelpViewerWindow() {
  return Viewer.data();
}

void ShowHelp(QWidget* owner, const std::string& helpFile, int context) {
  const std::string path = FindHelpFile(helpFile, HelpFolders());
  if (path.empty()) {
    ShowMessage(SubstituteArg(texts::HelpFileMissing, helpFile));
    return;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(SubstituteArg(texts::HelpFileUnreadable, helpFile));
    return;
  }
  const QString html = QString::fromUtf8(file.readAll());

  if (Viewer.isNull()) {
    Viewer = new HelpWindow(owner);
    if (owner == nullptr)
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, Viewer, &QObject::deleteLater);
    PlaceBeside(*Viewer, owner);
  }
  // Read afresh on every request, so a help file replaced meanwhile is the one shown.
  Viewer->Browser->document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  Viewer->Browser->setSearchPaths({QFileInfo(file).absolutePath()});
  Viewer->Browser->setHtml(html);
  const QString title = Viewer->Browser->documentTitle();
  Viewer->setWindowTitle(title.isEmpty() ? QString::fromUtf8(texts::HelpViewerTitle) : title);

  Viewer->show();
  Viewer->raise();
  Viewer->activateWindow();
  // Scrolled once the window has its size, so the topic lands at the top of the view.
  Viewer->Browser->scrollToAnchor(QString::number(context));
}

}  // namespace velstora
