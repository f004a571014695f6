#include "widgets/opendialog.h"
#include "widgets/opendialog_testhelper.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "base/exceptions.h"
#include "widgets/screenfit.h"
#include "widgets/texts.h"

TOpenDialog::TOpenDialog(QWidget* owner) : QObject(owner), FOwner(owner) {}

namespace {

struct NextChoice {
  bool Set = false;
  std::optional<std::string> File;
  std::string LastFolder;
};

NextChoice& TestChoice() {
  static NextChoice choice;
  return choice;
}

// "desc1|pat1|desc2|pat2" becomes Qt's "desc1 (pat1)" entries; ";" separates patterns.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QString Substituted(const char* pattern, const QString& value) {
  return QString::fromStdString(velstora::SubstituteArg(pattern, value.toStdString()));
}

// Qt's own texts for these columns are not translated ("Folder", "unknown", "20 Dec…"): the
// detail view's size, type and date in Japanese, as the system's own dialog writes them.
class JapaneseColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  enum Column { Name, Size, Type, Date };

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() == Name)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
      case Size:
        return files->isDir(source) ? QString() : SizeText(files->size(source));
      case Type:
        return TypeText(files->isDir(source), files->fileInfo(source).suffix());
      case Date:
        return files->lastModified(source).toString(Text(velstora::texts::DateFormat));
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }

  static QString SizeText(qint64 bytes) {
    const qint64 kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return Substituted(velstora::texts::SizeInKilobytes,
                       QLocale(QLocale::Japanese, QLocale::Japan).toString(kilobytes));
  }

  static QString TypeText(bool folder, const QString& suffix) {
    if (folder) return Text(velstora::texts::FolderType);
    if (suffix.isEmpty()) return Text(velstora::texts::FileType);
    return Substituted(velstora::texts::SuffixFileType, suffix.toUpper());
  }
};

// Qt centres the dialog over its owner and keeps it on the screen by a guess at its frame; once
// shown, it is put wholly on the screen by the frame it has.
class FitWhenShown : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = static_cast<QWidget*>(watched);
      const QRect outer = dialog->frameGeometry();
      const QRect fitted = velstora::FitInto(outer, velstora::AvailableAreaFor(outer));
      if (fitted != outer) dialog->move(fitted.topLeft());
    }
    return false;
  }
};

// Columns wide enough for the longest size, type and date they show, the name taking the rest,
// and a side bar wide enough for its places; the opening size holds them, on the screen.
void FitDetailView(QFileDialog& dialog, const QWidget* owner) {
  constexpr int Padding = 24;      // the view's margins and the sort arrow
  constexpr int NameColumn = 260;  // "KOUKAI2.DAT" and its folder's neighbours
  constexpr int Frame = 64;        // the dialog's own margins around the view and the side bar
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (view == nullptr || sidebar == nullptr || splitter == nullptr) return;

  const QFontMetrics metrics = view->fontMetrics();
  QHeaderView* header = view->header();
  auto widest = [&](std::initializer_list<QString> texts, int column) {
    int width =
        metrics.horizontalAdvance(view->model()->headerData(column, Qt::Horizontal).toString());
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    return width + Padding;
  };
  const int size = widest({JapaneseColumns::SizeText(999999999)}, JapaneseColumns::Size);
  const int type = widest({JapaneseColumns::TypeText(true, {}),
                           JapaneseColumns::TypeText(false, QStringLiteral("WWWW"))},
                          JapaneseColumns::Type);
  const int date = widest(
      {QDateTime(QDate(2000, 12, 28), QTime(20, 0)).toString(Text(velstora::texts::DateFormat))},
      JapaneseColumns::Date);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(JapaneseColumns::Name, QHeaderView::Stretch);
  header->resizeSection(JapaneseColumns::Size, size);
  header->resizeSection(JapaneseColumns::Type, type);
  header->resizeSection(JapaneseColumns::Date, date);

  int places = 0;
  const QAbstractItemModel* model = sidebar->model();
  for (int row = 0; model != nullptr && row < model->rowCount(); ++row)
    places = std::max(places, metrics.horizontalAdvance(model->index(row, 0).data().toString()));
  const int side = places + dialog.style()->pixelMetric(QStyle::PM_SmallIconSize) + 2 * Padding;
  const int viewWidth = NameColumn + size + type + date + Padding;

  const QRect area =
      velstora::AvailableAreaFor(owner != nullptr ? owner->frameGeometry() : QRect());
  // The dialog's own frame is not known before it is shown: its owner's is a fair measure.
  const QSize frame = owner != nullptr ? owner->frameGeometry().size() - owner->size() : QSize();
  QSize wanted(std::max(720, side + viewWidth + Frame), 420);
  if (!area.isEmpty()) wanted = wanted.boundedTo(area.size() - frame);
  dialog.resize(wanted);
  // The splitter shares out only the width it has: lay the dialog out at its size first.
  if (dialog.layout() != nullptr) dialog.layout()->activate();
  splitter->setSizes({side, std::max(wanted.width() - side - Frame, 1)});
}

// The player's save folders beside the system's places, and in the history's list.
void OfferRecentFolders(QFileDialog& dialog, const std::vector<std::string>& folders) {
  QList<QUrl> places = dialog.sidebarUrls();
  QStringList history;
  for (const std::string& folder : folders) {
    const QString path = QString::fromStdString(folder);
    if (folder.empty() || !QFileInfo(path).isDir()) continue;
    history << QDir(path).absolutePath();
    const QUrl url = QUrl::fromLocalFile(QDir(path).absolutePath());
    if (!places.contains(url)) places << url;
  }
  dialog.setSidebarUrls(places);
  dialog.setHistory(history);
}

}  // namespace

std::string TOpenDialog::OpeningFolder() const {
  if (!FileName.empty()) {
    const QString name = QString::fromStdString(FileName);
    if (QDir::fromNativeSeparators(name).contains(QLatin1Char('/')))
      return QDir::toNativeSeparators(QFileInfo(name).absolutePath()).toStdString();
  }
  if (!InitialDir.empty() && QFileInfo(QString::fromStdString(InitialDir)).isDir())
    return InitialDir;
  return QDir::toNativeSeparators(QDir::homePath()).toStdString();
}

bool TOpenDialog::Execute() {
  NextChoice& test = TestChoice();
  test.LastFolder = OpeningFolder();
  if (test.Set) {
    test.Set = false;
    if (!test.File) return false;
    FileName = *test.File;
    return true;
  }

  QFileDialog dialog(FOwner);
  // Windows' own dialog on Windows, with the places a player knows there (Documents, Desktop);
  // Qt's own elsewhere: the same on every desktop, and reachable by keyboard and by tests.
  const bool native = QGuiApplication::platformName() == QLatin1String("windows");
  if (!native) dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setViewMode(QFileDialog::Detail);
  if (!native) dialog.setProxyModel(new JapaneseColumns(&dialog));
  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setDirectory(QString::fromStdString(test.LastFolder));
  OfferRecentFolders(dialog, RecentFolders);
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  if (!native) {
    FitDetailView(dialog, FOwner);
    dialog.installEventFilter(new FitWhenShown(&dialog));
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  // Shown and kept as the system writes paths: backslashes on Windows.
  FileName = QDir::toNativeSeparators(chosen.first()).toStdString();
  return true;
}

namespace velstora::testhooks {

void SetNextFileChoice(std::optional<std::string> file) {
  TestChoice().Set = true;
  TestChoice().File = std::move(file);
}

std::string LastDialogFolder() {
  return TestChoice().LastFolder;
}

}  // namespace velstora::testhooks
