#include "widgets/opendialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <utility>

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

}  // namespace

std::string TOpenDialog::OpeningFolder() const {
  if (!FileName.empty()) {
    const QFileInfo named(QString::fromStdString(FileName));
    if (FileName.find('/') != std::string::npos) return named.absolutePath().toStdString();
  }
  if (!InitialDir.empty() && QFileInfo(QString::fromStdString(InitialDir)).isDir())
    return InitialDir;
  return QDir::homePath().toStdString();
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
  // Qt's own dialog: the same on every desktop, and reachable by keyboard and by tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setViewMode(QFileDialog::Detail);
  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setDirectory(QString::fromStdString(test.LastFolder));
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  // Wide enough for the name, size and date columns of the detail view whole.
  dialog.resize(720, 420);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first().toStdString();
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
