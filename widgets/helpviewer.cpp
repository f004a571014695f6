#include "widgets/helpviewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/msgbox.h"

namespace {

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("helpViewer"));
    // Help left open must not keep the program alive once the editor has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("helpBrowser"));
    Browser->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(560, 480);
  }

  QTextBrowser* Browser;
};

QPointer<HelpWindow> Viewer;

// A new viewer opens beside the window that asked for it, inside the screen, so that it does not
// cover the editor when no window manager places it.
void PlaceBeside(QWidget& viewer, const QWidget* owner) {
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QPoint at = area.center() - QPoint(viewer.width() / 2, viewer.height() / 2);
  if (owner != nullptr) {
    const QRect beside = owner->frameGeometry();
    at = {beside.right() + 8, beside.top()};
    if (at.x() + viewer.width() > area.right()) at.setX(beside.left() - 8 - viewer.width());
  }
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - viewer.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - viewer.height())));
  viewer.move(at);
}

void ReportMissing(const QString& text) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("helpMessageBox"));
  box.setWindowTitle(QString::fromStdString(velstora::ApplicationTitle()));
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setIcon(QMessageBox::Warning);
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

namespace velstora {

std::vector<std::string> HelpFolders() {
  return {QCoreApplication::applicationDirPath().toStdString(), VELSTORA_DATADIR,
          QDir::currentPath().toStdString()};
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
  const QString shownName = QString::fromStdString(helpFile);
  const std::string path = FindHelpFile(helpFile, HelpFolders());
  if (path.empty()) {
    ReportMissing(QStringLiteral("ヘルプ ファイル「%1」が見つかりません。").arg(shownName));
    return;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    ReportMissing(QStringLiteral("ヘルプ ファイル「%1」を開けません。").arg(shownName));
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
  Viewer->setWindowTitle(title.isEmpty() ? QStringLiteral("ヘルプ") : title);

  Viewer->show();
  Viewer->raise();
  Viewer->activateWindow();
  // Scrolled once the window has its size, so the topic lands at the top of the view.
  Viewer->Browser->scrollToAnchor(QString::number(context));
}

}  // namespace velstora
