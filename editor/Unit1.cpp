#include "editor/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <array>
#include <filesystem>

#include "about/Aboutman.h"
#include "base/sysutils.h"
#include "core/attributediff.h"
#include "core/charsheet.h"
#include "core/savelayout.h"
#include "editor/historywindow.h"
#include "editor/texts.h"
#include "placement/lastfolder.h"
#include "placement/placement.h"
#include "widgets/bevel.h"
#include "widgets/droppedfile.h"
#include "widgets/edit.h"
#include "widgets/errorreport.h"
#include "widgets/groupbox.h"
#include "widgets/helpviewer.h"
#include "widgets/msgbox.h"
#include "widgets/opendialog.h"
#include "widgets/panel.h"
#include "widgets/radiogroup.h"
#include "widgets/statusbar.h"
#include "widgets/tabcontrol.h"
#include "widgets/texts.h"
#include "widgets/updown.h"

using velstora::CharacterCaptions;
using velstora::CharacterCount;
using velstora::FieldCount;
using velstora::RestoreLastFolder;
using velstora::SheetFields;
using velstora::SheetTexts;
using velstora::SlotCount;
using velstora::StoreLastFolder;

namespace {

const char* const PlacementKey = "SOFTWARE\\ZEB\\VELSTORA\\UNIT1";
const char* const HelpFile = "velstora.hlp";
constexpr int StatusBarHeight = 14;

namespace T = velstora::editortexts;

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The folder of a UTF-8 file name. Through char8_t, because a path made from a plain string
// reads it in the ANSI code page on Windows.
std::string ParentFolder(const std::string& name) {
  const std::u8string folder =
      std::filesystem::path(std::u8string(name.begin(), name.end())).parent_path().u8string();
  return std::string(folder.begin(), folder.end());
}

QFont GothicFont(int pixelHeight, bool bold = false) {
  QFont font(Q(velstora::texts::PGothicFace));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

void SetTextColour(QWidget* widget, Qt::GlobalColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(Q(caption), parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

// Where the character sheet's pieces lie on the tab control, in the order of Edit1 ... Edit9.
struct SheetPlace {
  int LabelLeft, LabelTop, LabelWidth;
  int EditLeft, EditTop, EditWidth;
};
constexpr std::array<SheetPlace, FieldCount> SheetPlaces{{
    {6, 51, 49, 26, 70, 32},
    {83, 51, 49, 96, 70, 33},
    {166, 51, 33, 186, 70, 32},
    {6, 102, 33, 26, 122, 32},
    {83, 102, 33, 96, 122, 33},
    {166, 102, 33, 186, 122, 32},
    {6, 154, 33, 26, 173, 32},
    {83, 154, 68, 96, 173, 33},
    {166, 154, 68, 186, 173, 32},
}};
constexpr int LabelHeight = 15;
constexpr int EditHeight = 23;
constexpr int UpDownWidth = 15;

// Bytes a box's number stands for, as the write stores it; nullopt when it is no number.
std::optional<int32_t> BoxNumber(const QString& text) {
  try {
    return standin::StrToInt(standin::Trim(text.toStdString()));
  } catch (const standin::EConvertError&) {
    return std::nullopt;
  }
}

bool OutsideByte(int32_t number) {
  return number < -128 || number > 255;
}

// The number a box shows for a byte, and the one stored for a number: signed, low 8 bits.
std::string AsStored(int32_t number) {
  return standin::IntToStr(static_cast<int8_t>(number));
}

// True when a menu entry shows one of the key's bindings after its caption, as Qt's own editing
// menu does: the entry that key runs.
bool NamesKey(const QAction* action, QKeySequence::StandardKey key) {
  const QString text = action->text();
  const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
  if (tab < 0) return false;
  const QKeySequence shown(text.mid(tab + 1), QKeySequence::NativeText);
  return QKeySequence::keyBindings(key).contains(shown);
}

// The keys the window's undo, redo and history take even from a box that has its own.
bool WindowKey(const QKeyEvent* key) {
  const QKeyCombination pressed = key->keyCombination();
  return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
         pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
         pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
         pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_H);
}

}  // namespace

TForm1::TForm1(QWidget* AOwner)
    : TForm(AOwner),
      ZebFileDump1(std::make_unique<TZebFileDump>()),
      ZebBackUpFile1(std::make_unique<TZebBackUpFile>()),
      FSession(std::make_unique<velstora::SaveSession>(*ZebFileDump1)) {
  CreateControls();
  ConnectHandlers();
  velstora::Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(T::WindowCaption));
  QFont windowFont = GothicFont(12);
  setFont(windowFont);
  DesignBounds(438, 321, 401, 311);
  // The controls lie where they were designed: any smaller, some would be cut off.
  setMinimumSize(401, 311);
  setAcceptDrops(true);

  // Each group box takes its font before its caption, so that start-up measures the caption
  // once, in the size it is drawn in.
  GroupBox1 = new TGroupBox(this);
  GroupBox1->setFont(GothicFont(15));
  GroupBox1->setTitle(Q(T::SheetCaption));
  GroupBox1->setGeometry(6, 51, 385, 238);
  SetTextColour(GroupBox1, Qt::black);

  CreateSheet();
  CreateCommandButtons();
  CreateSlotsAndStatus();
  SetTabOrderAndNames();
  CreateMenuAndShortcuts();
}

void TForm1::CreateCommandButtons() {
  Button1 = MakeButton(this, T::ReadCaption, 287, 77, 96, 19);
  Button2 = MakeButton(this, T::ClearCaption, 287, 102, 96, 20);
  Button3 = MakeButton(this, T::WriteCaption, 287, 128, 96, 19);
  Button4 = MakeButton(this, T::HelpCaption, 287, 229, 96, 19);
  Button5 = MakeButton(this, T::AboutCaption, 287, 256, 96, 19);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Filter = T::OpenFilter;

  Bevel1 = new TBevel(GroupBox1);
  Bevel1->setGeometry(275, 109, 103, 1);
  Button6 = MakeButton(GroupBox1, T::QuitCaption, 281, 122, 96, 19);
  Bevel2 = new TBevel(GroupBox1);
  Bevel2->setGeometry(275, 160, 103, 1);
}

void TForm1::CreateSheet() {
  // Panel1 lies under the tab control, so it is made first.
  Panel1 = new TPanel(GroupBox1);
  Panel1->setGeometry(6, 24, 244, 201);
  Panel1->SetCaption(Q(T::NothingReadText));

  TabControl1 = new TTabControl(GroupBox1);
  TabControl1->setGeometry(12, 19, 258, 206);
  TabControl1->SetMultiLine(true);
  QStringList tabs;
  for (const char* caption : CharacterCaptions) tabs << Q(caption);
  TabControl1->SetTabs(tabs);
  TabControl1->SetTabIndex(0);

  std::array<TEdit**, FieldCount> edits{&Edit1, &Edit2, &Edit3, &Edit4, &Edit5,
                                        &Edit6, &Edit7, &Edit8, &Edit9};
  std::array<QLabel**, FieldCount> labels{&Label1, &Label2, &Label3, &Label4, &Label5,
                                          &Label6, &Label7, &Label8, &Label9};
  std::array<TUpDown**, FieldCount> upDowns{&UpDown1, &UpDown2, &UpDown3, &UpDown4, &UpDown5,
                                            &UpDown6, &UpDown7, &UpDown8, &UpDown9};
  for (std::size_t i = 0; i < FieldCount; ++i) {
    const SheetPlace& place = SheetPlaces[i];
    const QString number = QString::number(i + 1);
    auto* label = new QLabel(Q(SheetFields[i].Caption), TabControl1);
    label->setObjectName(QStringLiteral("Label") + number);
    label->setGeometry(place.LabelLeft, place.LabelTop, place.LabelWidth, LabelHeight);
    label->setFont(GothicFont(15, true));
    SetTextColour(label, Qt::black);
    *labels[i] = label;

    auto* edit = new TEdit(TabControl1);
    edit->setObjectName(QStringLiteral("Edit") + number);
    // A screen reader reads the box by its caption: "統制率 37".
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
    edit->SetDesignFont(edit->font());
    edit->setGeometry(place.EditLeft, place.EditTop, place.EditWidth, EditHeight);
    // The boxes are narrow: give their text the room Qt keeps inside the frame.
    edit->setTextMargins(-2, 0, -2, 0);
    *edits[i] = edit;

    auto* upDown = new TUpDown(TabControl1);
    upDown->setObjectName(QStringLiteral("UpDown") + number);
    upDown->setAccessibleName(label->text());
    upDown->setGeometry(place.EditLeft + place.EditWidth, place.EditTop, UpDownWidth, EditHeight);
    upDown->Min = 0;
    upDown->Max = 100;
    upDown->Increment = 1;
    upDown->Wrap = false;
    upDown->ArrowKeys = true;
    upDown->SetAssociate(edit);
    upDown->SetPosition(0);
    *upDowns[i] = upDown;
  }
}

void TForm1::CreateSlotsAndStatus() {
  StatusBar1 = new TStatusBar(this);
  StatusBar1->setGeometry(0, 311 - StatusBarHeight, 401, StatusBarHeight);
  StatusBar1->AddPanel(500);
  UpdateStatusTip();

  RadioGroup1 = new TRadioGroup(this);
  RadioGroup1->setFont(GothicFont(15));
  RadioGroup1->setTitle(Q(T::SlotsCaption));
  SetTextColour(RadioGroup1, Qt::black);
  RadioGroup1->setGeometry(6, 6, 385, 34);
  RadioGroup1->SetColumns(10);
  QStringList slotCaptions;
  for (int i = 1; i <= SlotCount; ++i) slotCaptions << QString::number(i);
  RadioGroup1->SetItems(slotCaptions);
}

void TForm1::SetTabOrderAndNames() {
  // Buttons 1 to 5 lie over the group box and must stay above it.
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5}) button->raise();

  // Tab visits the sheet, then quit, then the column of buttons, then the slots.
  const std::array<QWidget*, 17> order{TabControl1, Edit1,   Edit2,   Edit3,   Edit4,      Edit5,
                                       Edit6,       Edit7,   Edit8,   Edit9,   Button6,    Button1,
                                       Button2,     Button3, Button4, Button5, RadioGroup1};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

  const std::array<std::pair<QWidget*, const char*>, 13> names{{
      {GroupBox1, "GroupBox1"},
      {Button1, "Button1"},
      {Button2, "Button2"},
      {Button3, "Button3"},
      {Button4, "Button4"},
      {Button5, "Button5"},
      {TabControl1, "TabControl1"},
      {Button6, "Button6"},
      {StatusBar1, "StatusBar1"},
      {RadioGroup1, "RadioGroup1"},
      {Panel1, "Panel1"},
      {Bevel1, "Bevel1"},
      {Bevel2, "Bevel2"},
  }};
  for (const auto& [widget, name] : names) widget->setObjectName(Q(name));
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
}

void TForm1::CreateMenuAndShortcuts() {
  // The entries are the window's; the menu that shows them is made when it is first asked for,
  // as most sessions never open it.
  HistoryAction = new QAction(Q(T::HistoryEntry), this);
  UndoAction = new QAction(Q(T::UndoEntry), this);
  RedoAction = new QAction(Q(T::RedoEntry), this);
  HistoryAction->setObjectName(QStringLiteral("HistoryAction"));
  UndoAction->setObjectName(QStringLiteral("UndoAction"));
  RedoAction->setObjectName(QStringLiteral("RedoAction"));
  auto guarded = [this](void (TForm1::*command)()) {
    return [this, command] { velstora::Guarded([&] { (this->*command)(); }); };
  };
  connect(HistoryAction, &QAction::triggered, this, guarded(&TForm1::ShowHistory));
  connect(UndoAction, &QAction::triggered, this, guarded(&TForm1::UndoChange));
  connect(RedoAction, &QAction::triggered, this, guarded(&TForm1::RedoChange));

  const std::array<std::pair<QKeySequence, void (TForm1::*)()>, 5> keys{{
      {QKeySequence(Qt::ControlModifier | Qt::Key_H), &TForm1::ShowHistory},
      {QKeySequence(Qt::ControlModifier | Qt::Key_Z), &TForm1::UndoChange},
      {QKeySequence(Qt::ControlModifier | Qt::Key_Y), &TForm1::RedoChange},
      {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z), &TForm1::RedoChange},
      {QKeySequence::Redo, &TForm1::RedoChange},
  }};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // QKeySequence::Redo is Ctrl+Shift+Z on some systems: one shortcut per key, or Qt calls
    // the key ambiguous and runs neither.
    const QKeySequence& key = keys[i].first;
    const auto same = [&key](const auto& other) { return other.first == key; };
    if (key.isEmpty() || std::any_of(keys.begin(), keys.begin() + i, same)) continue;
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, guarded(keys[i].second));
  }
  // The boxes keep their own menu and undo of typing otherwise; these keys are the window's.
  for (TEdit* edit : SheetBoxes()) edit->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Unclaimed, the key goes to the window's shortcut.
  if (event->type() == QEvent::ShortcutOverride && WindowKey(static_cast<QKeyEvent*>(event)))
    return true;
  if (event->type() == QEvent::ContextMenu) {
    ShowBoxMenu(static_cast<TEdit*>(watched), static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  return TForm::eventFilter(watched, event);
}

void TForm1::EnableMenuEntries() {
  HistoryAction->setEnabled(ImageHoldsItsFile());
  UndoAction->setEnabled(TabControl1->isVisible());
  RedoAction->setEnabled(TabControl1->isVisible());
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  // The right button or the Menu key anywhere on the window, its status bar included.
  EnableMenuEntries();
  if (ContextMenu == nullptr) {
    ContextMenu = new QMenu(this);
    ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    ContextMenu->addAction(HistoryAction);
    ContextMenu->addSeparator();
    ContextMenu->addAction(UndoAction);
    ContextMenu->addAction(RedoAction);
  }
  ContextMenu->popup(event->globalPos());
}

void TForm1::ShowBoxMenu(TEdit* edit, const QPoint& at) {
  // A box's editing menu, with the window's undo and redo in place of the box's own (Ctrl+Z is
  // the window's everywhere) and the history below.
  QMenu* menu = edit->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  EnableMenuEntries();
  for (QAction* action : menu->actions())
    if (NamesKey(action, QKeySequence::Undo) || NamesKey(action, QKeySequence::Redo))
      menu->removeAction(action);
  menu->insertActions(menu->actions().value(0), {UndoAction, RedoAction});
  menu->addSeparator();
  menu->addAction(HistoryAction);
  menu->popup(at);
}

void TForm1::ConnectHandlers() {
  auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { velstora::Guarded([&] { (this->*handler)(); }); });
  };
  bind(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  bind(Button3, &QPushButton::clicked, &TForm1::Button3Click);
  bind(Button4, &QPushButton::clicked, &TForm1::Button4Click);
  bind(Button5, &QPushButton::clicked, &TForm1::Button5Click);
  bind(Button6, &QPushButton::clicked, &TForm1::Button6Click);
  bind(TabControl1, &TTabControl::Change, &TForm1::TabControl1Change);
  bind(RadioGroup1, &TRadioGroup::Click, &TForm1::RadioGroup1Click);
  for (TEdit* edit : SheetBoxes())
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateMarks(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  // The status bar keeps to the bottom edge, across the whole width.
  StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
  TForm::resizeEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (velstora::DroppedFile(*event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const auto file = velstora::DroppedFile(*event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  // After the drop has returned: the program the file came from waits for it, not for our
  // question about unwritten edits.
  QTimer::singleShot(0, this, [this, name = *file] { velstora::Guarded([&] { OpenFile(name); }); });
}

void TForm1::FormCreate() {
  StartWaitingForASave();
}

void TForm1::StartWaitingForASave() {
  velstora::RestorePlacement(*this, PlacementKey);
  TabControl1->hide();
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  TabControl1->SetTabIndex(0);
  FShownTab = 0;
  FShownSlot = RadioGroup1->ItemIndex();
}

void TForm1::FormClose() {
  velstora::StorePlacement(*this, PlacementKey);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Every way of closing comes here: the close box, the window manager, 作業終了.
  if (!FCloseConfirmed) {
    bool mayClose = true;
    velstora::Guarded([&] { mayClose = MayDropEdits(T::DropEditsOnQuit, T::QuitQuestionCaption); });
    if (!mayClose) {
      event->ignore();
      return;
    }
  }
  FCloseConfirmed = false;
  TForm::closeEvent(event);
}

bool TForm1::ImageHoldsItsFile() const {
  return FSession->IsOpen();
}

bool TForm1::HasUnwrittenEdits() const {
  if (!ImageHoldsItsFile()) return false;
  // A box that is no number counts: what it would store is not known.
  if (TabControl1->isVisible()) {
    const auto edits = SheetBoxes();
    if (std::any_of(edits.begin(), edits.end(),
                    [](TEdit* edit) { return !BoxNumber(edit->text()); }))
      return true;
  }
  // What a write would store now, against the file as read or last written.
  return !velstora::AttributeDifferences(ShownImage(), FFileBytes).empty();
}

bool TForm1::MayDropEdits(const char* question, const char* caption) const {
  return !HasUnwrittenEdits() || AgreesToLoss(question, caption);
}

bool TForm1::AgreesToLoss(const std::string& question, const char* caption) {
  return standin::ApplicationMessageBox(question, caption,
                                        standin::MB_YESNO | standin::MB_ICONQUESTION |
                                            standin::MB_DEFBUTTON2) == standin::IDYES;
}

void TForm1::ShowEditor(bool on) {
  TabControl1->setVisible(on);
  Button2->setEnabled(on);
  Button3->setEnabled(on);
}

void TForm1::Button1Click() {
  ReadSave();
}

void TForm1::ReadSave() {
  if (!MayDropEdits(T::DropEditsOnRead, T::ReadCaption)) return;
  // A cancelled dialog changes nothing: the file, the image, the boxes and the status bar stay.
  const std::string previous = OpenDialog1->FileName;
  OpenDialog1->FileName.clear();
  OpenDialog1->InitialDir = RestoreLastFolder(PlacementKey);
  OpenDialog1->RecentFolders = velstora::RestoreRecentFolders(PlacementKey);
  if (!OpenDialog1->Execute()) {
    OpenDialog1->FileName = previous;
    return;
  }
  ReadChosenFile(previous);
}

void TForm1::OpenFile(const std::string& name) {
  if (!MayDropEdits(T::DropEditsOnRead, T::ReadCaption)) return;
  const std::string previous = OpenDialog1->FileName;
  OpenDialog1->FileName = name;
  ReadChosenFile(previous);
}

void TForm1::ReadChosenFile(const std::string& previous) {
  // The open save stays open, status bar and all, unless the chosen file is read whole and is a
  // save: a refused file never takes its place.
  const velstora::Outcome opened = FSession->Open(OpenDialog1->FileName);
  if (!opened.Ok()) {
    OpenDialog1->FileName = previous;
    velstora::ShowMessage(opened.Text);
    return;
  }
  FJournal.Clear();
  RememberFileState();
  StatusBar1->SetPanelText(0, QString::fromStdString(FSession->Name()));
  UpdateStatusTip();
  StoreLastFolder(PlacementKey, ParentFolder(FSession->Name()));
  if (RadioGroup1->ItemIndex() < 0) {
    RadioGroup1->setFocus();
    Panel1->SetCaption(Q(T::ChooseSlotText));
    UpdateMarks();
    return;
  }
  ShowEditor(true);
  FShownTab = TabControl1->TabIndex();
  FShownSlot = RadioGroup1->ItemIndex();
  ShowRecord(FShownTab, FShownSlot);
}

void TForm1::Button2Click() {
  ClearInput();
}

void TForm1::ClearInput() {
  ShowRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
}

bool TForm1::SheetBoxesConvert() {
  for (TEdit* edit : SheetBoxes()) {
    try {
      standin::StrToInt(standin::Trim(edit->text().toStdString()));
    } catch (const standin::EConvertError& error) {
      velstora::ShowErrorReport(error);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
  }
  return true;
}

bool TForm1::OutOfRangeAgreed() {
  const auto edits = SheetBoxes();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const auto number = BoxNumber(edits[i]->text());
    if (!number || !OutsideByte(*number)) continue;
    std::string question = velstora::SubstituteArg(T::OutOfRangeQuestion, SheetFields[i].Caption);
    question = velstora::SubstituteArg(question, standin::IntToStr(*number));
    question = velstora::SubstituteArg(question, AsStored(*number));
    if (!AgreesToLoss(question, T::WriteCaption)) {
      edits[i]->setFocus();
      edits[i]->selectAll();
      return false;
    }
  }
  return true;
}

void TForm1::Button3Click() {
  WriteSave();
}

void TForm1::WriteSave() {
  // An image that is not the file it names must not replace that file, nor its backup.
  if (!ImageHoldsItsFile()) {
    StoreRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
    velstora::ShowMessage(FSession->Write().Text);
    return;
  }
  // Nothing touches the disk before every box is a number the player means.
  if (!SheetBoxesConvert() || !OutOfRangeAgreed()) return;
  StoreRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
  // The session says what stops the write; a Yes to its question lets the same write go on.
  velstora::WriteConsent consent;
  for (;;) {
    const velstora::Outcome written = FSession->Write(consent);
    if (written.Lifts == velstora::Consent::None) {
      if (written.Ok()) RememberFileState();
      UpdateMarks();
      velstora::ShowMessage(written.Text);
      return;
    }
    if (!AgreesToLoss(written.Question, T::WriteCaption)) return;
    if (written.Lifts == velstora::Consent::OverwriteChange) consent.OverwriteChange = true;
    if (written.Lifts == velstora::Consent::WithoutBackUp) consent.WithoutBackUp = true;
  }
}

void TForm1::Button4Click() {
  OpenHelp();
}

void TForm1::OpenHelp() {
  velstora::ShowHelp(this, HelpFile, 1);
}

void TForm1::Button5Click() {
  ShowAbout();
}

void TForm1::ShowAbout() {
  std::unique_ptr<TfrmAboutMan> box(new TfrmAboutMan(this));
  frmAboutMan = box.get();
  box->ShowModal();
  frmAboutMan = nullptr;
}

void TForm1::Button6Click() {
  Quit();
}

void TForm1::Quit() {
  // One question: with unwritten edits, the one that says they will be lost.
  if (HasUnwrittenEdits() ? !AgreesToLoss(T::DropEditsOnQuit, T::QuitQuestionCaption)
                          : standin::ApplicationMessageBox(
                                T::QuitQuestion, T::QuitQuestionCaption,
                                standin::MB_YESNO | standin::MB_ICONQUESTION) != standin::IDYES)
    return;
  FCloseConfirmed = true;
  close();
}

template <typename Revert>
void TForm1::MoveToSelectedRecord(Revert revert) {
  // A refused move stores nothing: every box is checked first, as the write checks them, and the
  // selection goes back to the record the boxes show before the report names the bad box.
  const auto boxes = SheetBoxes();
  const bool refused = FShownSlot >= 0 && std::any_of(boxes.begin(), boxes.end(), [](TEdit* edit) {
                         return !BoxNumber(edit->text());
                       });
  if (refused) {
    revert();
    SheetBoxesConvert();
    return;
  }
  try {
    StoreRecord(FShownTab, FShownSlot);
  } catch (const standin::Exception&) {
    revert();
    throw;
  }
  FShownTab = TabControl1->TabIndex();
  FShownSlot = RadioGroup1->ItemIndex();
  ShowRecord(FShownTab, FShownSlot);
}

void TForm1::TabControl1Change() {
  ShowChosenCharacter();
}

void TForm1::ShowChosenCharacter() {
  // The boxes still show the earlier record; so must the tabs.
  MoveToSelectedRecord([this] { TabControl1->SetTabIndex(FShownTab); });
}

void TForm1::RadioGroup1Click() {
  ShowChosenSlot();
}

void TForm1::ShowChosenSlot() {
  if (OpenDialog1->FileName.empty() || RadioGroup1->ItemIndex() < 0 || !ImageHoldsItsFile()) {
    // An ignored choice must not leave the group naming another record than the boxes show.
    if (FShownSlot >= 0) RadioGroup1->SetItemIndex(FShownSlot);
    return;
  }
  ShowEditor(true);
  MoveToSelectedRecord([this] { RadioGroup1->SetItemIndex(FShownSlot); });
}

void TForm1::ShowHistory() {
  if (!ImageHoldsItsFile()) {
    velstora::ShowMessage(T::NothingReadText);
    return;
  }
  velstora::HistorySource source{
      FSession->Name(), [this] { return ShownImage(); },
      [this](const velstora::GenerationPick& which) { return RestoreFromHistory(which); }};
  velstora::HistoryWindow window(std::move(source), this);
  window.exec();
}

std::optional<velstora::Outcome> TForm1::RestoreFromHistory(const velstora::GenerationPick& which) {
  std::optional<velstora::Outcome> restored;
  velstora::Guarded([&] {
    if (!ImageHoldsItsFile()) {
      restored = FSession->RestoreGeneration(which);
      return;
    }
    if (HasUnwrittenEdits() && !AgreesToLoss(T::DropEditsOnRestore, T::RestoreQuestionCaption))
      return;
    // As velstora-cli restore --from: the file is read afresh, whatever it holds now (it goes
    // into the history before it is replaced), and restored through a session of its own; the
    // open save and its edits stay until the restore is done.
    TZebFileDump image;
    velstora::SaveSession session(image);
    session.LockTimeout = FSession->LockTimeout;
    const std::string name = FSession->Name();
    const velstora::Outcome opened = session.Open(name, velstora::SizeRule::AnyOrNone);
    if (!opened.Ok()) {
      restored = opened;
      return;
    }
    restored = session.RestoreGeneration(which);
    // A failed write may have changed the file too: then the window reads what it holds now.
    if (!restored->Ok() && restored->Why != velstora::Cause::WriteFailed) return;
    const velstora::Outcome reread = FSession->Open(name);
    if (!reread.Ok()) {
      restored->Text += "\n" + reread.Text;
      return;
    }
    FJournal.Clear();
    RememberFileState();
    if (TabControl1->isVisible()) ShowRecord(FShownTab, FShownSlot);
    UpdateMarks();
  });
  return restored;
}

void TForm1::UndoChange() {
  if (!TabControl1->isVisible() || !StoreShownRecord()) return;
  const auto change = FJournal.Undo();
  if (!change) return;
  PutRecordBytes(change->Character, change->Slot, change->Before);
  GoToRecord(change->Character, change->Slot);
}

void TForm1::RedoChange() {
  if (!TabControl1->isVisible() || !StoreShownRecord()) return;
  const auto change = FJournal.Redo();
  if (!change) return;
  PutRecordBytes(change->Character, change->Slot, change->After);
  GoToRecord(change->Character, change->Slot);
}

bool TForm1::StoreShownRecord() {
  const auto boxes = SheetBoxes();
  if (std::any_of(boxes.begin(), boxes.end(),
                  [](TEdit* edit) { return !BoxNumber(edit->text()); })) {
    SheetBoxesConvert();
    return false;
  }
  StoreRecord(FShownTab, FShownSlot);
  return true;
}

void TForm1::GoToRecord(int32_t character, int32_t slot) {
  TabControl1->SetTabIndex(character);
  RadioGroup1->SetItemIndex(slot);
  FShownTab = character;
  FShownSlot = slot;
  ShowRecord(character, slot);
}

std::array<uint8_t, FieldCount> TForm1::RecordBytes(int32_t character, int32_t slot) const {
  std::array<uint8_t, FieldCount> bytes{};
  const auto base = velstora::RecordBase(character, slot);
  const std::vector<uint8_t> image = ZebFileDump1->Bytes();
  for (std::size_t i = 0; base && i < FieldCount; ++i) {
    const auto at = static_cast<std::size_t>(*base + SheetFields[i].AttributeIndex);
    if (at < image.size()) bytes[i] = image[at];
  }
  return bytes;
}

void TForm1::PutRecordBytes(int32_t character, int32_t slot,
                            const std::array<uint8_t, FieldCount>& bytes) {
  const auto base = velstora::RecordBase(character, slot);
  if (!base) return;
  ZebFileDump1->Offset = *base;
  for (std::size_t i = 0; i < FieldCount; ++i)
    ZebFileDump1->WriteByte(bytes[i], SheetFields[i].AttributeIndex);
}

std::vector<uint8_t> TForm1::ShownImage() const {
  std::vector<uint8_t> image = ZebFileDump1->Bytes();
  const auto base = velstora::RecordBase(FShownTab, FShownSlot);
  if (!TabControl1->isVisible() || !base) return image;
  const auto edits = SheetBoxes();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const auto at = static_cast<std::size_t>(*base + SheetFields[i].AttributeIndex);
    const auto number = BoxNumber(edits[i]->text());
    if (number && at < image.size()) image[at] = static_cast<uint8_t>(*number);
  }
  return image;
}

void TForm1::RememberFileState() {
  FFileBytes = ZebFileDump1->Bytes();
}

void TForm1::UpdateMarks() {
  if (FMarksHeld) return;
  std::array<bool, SlotCount> changedSlots{};
  std::array<bool, CharacterCount> changedTabs{};
  std::array<std::optional<uint8_t>, FieldCount> changedBoxes{};
  if (ImageHoldsItsFile()) {
    for (const auto& difference : velstora::AttributeDifferences(ShownImage(), FFileBytes)) {
      changedSlots[static_cast<std::size_t>(difference.Slot)] = true;
      if (difference.Slot != FShownSlot) continue;
      changedTabs[static_cast<std::size_t>(difference.Character)] = true;
      if (difference.Character == FShownTab) changedBoxes[difference.Field] = difference.Then;
    }
  }
  for (int32_t slot = 0; slot < SlotCount; ++slot) {
    QRadioButton* button = RadioGroup1->Button(slot);
    QFont font = button->font();
    font.setUnderline(changedSlots[static_cast<std::size_t>(slot)]);
    button->setFont(font);
    button->setAccessibleDescription(
        changedSlots[static_cast<std::size_t>(slot)] ? Q(T::ChangedName) : QString());
  }
  for (int32_t character = 0; character < CharacterCount; ++character)
    TabControl1->SetMarked(character, changedTabs[static_cast<std::size_t>(character)]);
  const auto edits = SheetBoxes();
  for (std::size_t i = 0; i < edits.size(); ++i) MarkBox(edits[i], changedBoxes[i]);
  StatusBar1->SetNote(HasUnwrittenEdits() ? Q(T::UnwrittenMark) : QString());
}

void TForm1::MarkBox(TEdit* edit, std::optional<uint8_t> fileValue) {
  const auto number = BoxNumber(edit->text());
  const bool outside = number && OutsideByte(*number);
  QPalette palette = edit->palette();
  const QPalette normal = QApplication::palette(edit);
  // Dark text on the mark's light colour, whatever the style's own text is.
  const QColor text = fileValue ? QColor(Qt::black) : normal.color(QPalette::Text);
  palette.setColor(QPalette::Text, outside ? QColor(Qt::red) : text);
  // A changed value sits on the colour of a marked passage, which every style keeps legible.
  palette.setColor(QPalette::Base,
                   fileValue ? QColor(255, 240, 176) : normal.color(QPalette::Base));
  edit->setPalette(palette);
  // Nothing is clamped: the box keeps what was typed, and says what will be stored.
  QStringList tips;
  if (outside)
    tips << QString::fromStdString(velstora::SubstituteArg(T::OutOfRangeTip, AsStored(*number)));
  if (fileValue)
    tips << QString::fromStdString(velstora::SubstituteArg(
        T::ChangedBoxTip, standin::IntToStr(static_cast<int8_t>(*fileValue))));
  edit->setToolTip(tips.join(QLatin1Char('\n')));
  edit->setAccessibleDescription(fileValue ? Q(T::ChangedName) : QString());
}

void TForm1::UpdateStatusTip() {
  const QString path = StatusBar1->PanelText(0);
  StatusBar1->setToolTip(path.isEmpty() ? Q(T::StatusBarTip)
                                        : path + QLatin1Char('\n') + Q(T::StatusBarTip));
}

std::array<TEdit*, FieldCount> TForm1::SheetBoxes() const {
  return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
}

SheetTexts TForm1::SheetBoxTexts() const {
  SheetTexts texts;
  const auto edits = SheetBoxes();
  for (std::size_t i = 0; i < edits.size(); ++i) texts[i] = edits[i]->text().toStdString();
  return texts;
}

void TForm1::ShowRecord(int32_t character, int32_t slot) {
  SheetTexts texts = SheetBoxTexts();
  velstora::ShowRecord(*ZebFileDump1, character, slot, texts);
  const auto edits = SheetBoxes();
  FMarksHeld = true;
  for (std::size_t i = 0; i < edits.size(); ++i)
    edits[i]->setText(QString::fromStdString(texts[i]));
  FMarksHeld = false;
  UpdateMarks();
}

void TForm1::StoreRecord(int32_t character, int32_t slot) {
  if (!velstora::RecordBase(character, slot)) return;
  // Every store is one change to take back, also one that a bad box cut short.
  velstora::RecordChange change{character, slot, RecordBytes(character, slot), {}};
  try {
    velstora::StoreRecord(*ZebFileDump1, character, slot, SheetBoxTexts());
  } catch (const standin::Exception&) {
    change.After = RecordBytes(character, slot);
    FJournal.Stored(change);
    throw;
  }
  change.After = RecordBytes(character, slot);
  FJournal.Stored(change);
}
