/*
 * Shows the stored generations of one save in a modal-capable dialog, with how each differs from
 * the image open in the editor. Refresh does the reading: it compares every generation with one
 * image taken from FSource and keeps the results in FRows. ShowDifferences only displays a row
 * already computed, and RestoreChosen hands the selected generation to FSource.Restore, then
 * refreshes. Tree item i always stands for FRows[i], so the two must be rebuilt together and in
 * the same order.
 */
#include "editor/historywindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "base/exceptions.h"
#include "base/sysutils.h"
#include "core/messages.h"
#include "core/savelayout.h"
#include "editor/texts.h"

namespace velstora {

namespace {

namespace T = editortexts;

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// As the boxes show a byte: signed decimal.
std::string Shown(const std::optional<uint8_t>& value) {
  // A byte of 200 shows as -56; an absent value shows as the NoValue text, which keeps it distinct
  // from 0.
  return value ? standin::IntToStr(static_cast<int8_t>(*value)) : std::string(T::NoValue);
}

// Each call fills the next "%s", so the order here must follow DifferenceLine. Slot counts from 0
// and is shown from 1. Field is an index into SheetFields, not a byte offset: 7 picks the caption
// of record byte 8.
std::string DifferenceText(const AttributeDifference& difference) {
  std::string text = SubstituteArg(T::DifferenceLine, std::to_string(difference.Slot + 1));
  text = SubstituteArg(text, CharacterCaptions[static_cast<std::size_t>(difference.Character)]);
  text = SubstituteArg(text, SheetFields[difference.Field].Caption);
  text = SubstituteArg(text, Shown(difference.Now));
  return SubstituteArg(text, Shown(difference.Then));
}

}  // namespace

HistoryWindow::HistoryWindow(HistorySource source, QWidget* parent)
    : QDialog(parent), FSource(std::move(source)) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(Q(T::HistoryTitle));

  GenerationList = new QTreeWidget(this);
  GenerationList->setObjectName(QStringLiteral("GenerationList"));
  GenerationList->setRootIsDecorated(false);
  GenerationList->setUniformRowHeights(true);
  GenerationList->setHeaderLabels({Q(T::NumberHeading), Q(T::TimeHeading), Q(T::SizeHeading),
                                   Q(T::DifferingHeading), QString()});
  GenerationList->setAccessibleName(Q(T::GenerationsLabel));
  DifferenceList = new QListWidget(this);
  DifferenceList->setObjectName(QStringLiteral("DifferenceList"));
  DifferenceList->setAccessibleName(Q(T::DifferencesLabel));
  Message = new QLabel(this);
  Message->setObjectName(QStringLiteral("Message"));
  Message->setWordWrap(true);
  Message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RestoreButton = new QPushButton(Q(T::RestoreCaption), this);
  RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
  // A QDialog lets Enter press an auto-default button; with this off, Enter in a list does not
  // start a restore.
  RestoreButton->setAutoDefault(false);
  CloseButton = new QPushButton(Q(T::CloseCaption), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setAutoDefault(false);

  auto* generationsLabel = new QLabel(Q(T::GenerationsLabel), this);
  generationsLabel->setBuddy(GenerationList);
  auto* differencesLabel = new QLabel(Q(T::DifferencesLabel), this);
  differencesLabel->setBuddy(DifferenceList);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(RestoreButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(generationsLabel);
  layout->addWidget(GenerationList, 3);
  layout->addWidget(differencesLabel);
  layout->addWidget(DifferenceList, 2);
  layout->addWidget(Message);
  layout->addLayout(buttons);
  resize(480, 420);

  connect(GenerationList, &QTreeWidget::currentItemChanged, this, [this] { ShowDifferences(); });
  connect(RestoreButton, &QPushButton::clicked, this, [this] { RestoreChosen(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  Refresh();
}

// The image is not watched, so the differences stay as computed here until the next call.
void HistoryWindow::Refresh() {
  const SaveHistory history(FSource.SaveName);
  const ListResult list = history.List();
  const std::vector<uint8_t> now = FSource.OpenImage();
  FRows.clear();
  for (const Generation& generation : list.Generations) {
    // Either Differences or Failure gets filled. An empty Differences means equal and counts as 0,
    // while nullopt means unreadable and shows NotKnown.
    Row row{generation, std::nullopt, {}};
    const ReadResult read = history.Read(generation.Number);
    if (read.Ok())
      row.Differences = AttributeDifferences(now, read.Bytes);
    else
      row.Failure = read.Text;
    FRows.push_back(std::move(row));
  }

  // FRows already holds the new rows while the tree still has the old items; a currentItemChanged
  // from clear() would look up the wrong row.
  const QSignalBlocker quiet(GenerationList);
  GenerationList->clear();
  for (const Row& row : FRows) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(row.Info.Modified.Seconds);
    auto* item = new QTreeWidgetItem(
        {QString::number(row.Info.Number), time.toString(Q(T::TimeFormat)),
         QString::number(row.Info.Size),
         row.Differences ? QString::number(row.Differences->size()) : Q(T::NotKnown),
         row.Info.Original ? Q(T::OriginalMark) : QString()});
    for (int column : {0, 2, 3}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    GenerationList->addTopLevelItem(item);
  }
  for (int column = 0; column < GenerationList->columnCount(); ++column)
    GenerationList->resizeColumnToContents(column);
  // Tested before emptiness, so a failed listing is not reported as a save without history.
  if (!list.Ok())
    Message->setText(Q(list.Text));
  else if (FRows.empty())
    Message->setText(Q(SubstituteArg(NoHistoryText, FSource.SaveName)));
  else
    Message->setText(Q(T::ChooseGeneration));
  // With no rows, topLevelItem(0) is null and nothing becomes current.
  GenerationList->setCurrentItem(GenerationList->topLevelItem(0));
  // Called directly because the blocker also silences the selection just made.
  ShowDifferences();
}

void HistoryWindow::ShowDifferences() {
  DifferenceList->clear();
  const int index = GenerationList->indexOfTopLevelItem(GenerationList->currentItem());
  // Selection alone decides this, so a generation that could not be read enables the button too.
  RestoreButton->setEnabled(index >= 0);
  if (index < 0) return;
  const Row& row = FRows[static_cast<std::size_t>(index)];
  if (!row.Differences) {
    DifferenceList->addItem(Q(row.Failure));
    return;
  }
  if (row.Differences->empty()) DifferenceList->addItem(Q(T::NoDifference));
  for (const AttributeDifference& difference : *row.Differences)
    DifferenceList->addItem(Q(DifferenceText(difference)));
}

void HistoryWindow::RestoreChosen() {
  const int index = GenerationList->indexOfTopLevelItem(GenerationList->currentItem());
  if (index < 0) return;
  const Generation& chosen = FRows[static_cast<std::size_t>(index)].Info;
  // The oldest generation by its mark, so that it is found even after the list changed.
  const GenerationPick pick{chosen.Original, chosen.Original ? 0 : chosen.Number};
  const std::optional<Outcome> restored = FSource.Restore(pick);
  // Nothing was attempted, so list and message stay; a failed outcome does go on to the refresh.
  if (!restored) return;
  const std::string said = restored->Text;
  Refresh();
  // Set after Refresh, which writes its own text into Message.
  Message->setText(Q(said));
}

}  // namespace velstora
