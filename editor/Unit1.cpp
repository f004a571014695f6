#include "editor/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <filesystem>

#include "about/Aboutman.h"
#include "core/charsheet.h"
#include "core/savelayout.h"
#include "placement/lastfolder.h"
#include "placement/placement.h"
#include "platform/sysutils.h"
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
#include "widgets/updown.h"

using velstora::CharacterCaptions;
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
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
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

// Our own questions: the original asks none of them, and each guards a player's work.
const char* const DropEditsOnQuit =
    "書き込んでいない変更があります。\n終了すると、変更は失われます。終了しますか？";
const char* const DropEditsOnRead =
    "書き込んでいない変更があります。\n読み込むと、変更は失われます。読み込みますか？";
const char* const OutOfRangeTip = "書き込まれる値は %s です（入力した数の下位 8 ビット）。";

// Bytes a box's number stands for, as the write stores it; nullopt when it is no number.
std::optional<int32_t> BoxNumber(const QString& text) {
  try {
    return StrToInt(Trim(text.toStdString()));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

TForm1::TForm1(QWidget* AOwner)
    : TForm(AOwner),
      ZebFileDump1(std::make_unique<TZebFileDump>()),
      ZebBackUpFile1(std::make_unique<TZebBackUpFile>()),
      FSession(std::make_unique<velstora::SaveSession>(*ZebFileDump1, *ZebBackUpFile1)) {
  CreateControls();
  ConnectHandlers();
  velstora::Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q("エディット画面"));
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
  GroupBox1->setTitle(Q("ステータス"));
  GroupBox1->setGeometry(6, 51, 385, 238);
  SetTextColour(GroupBox1, Qt::black);

  CreateSheet();
  CreateCommandButtons();
  CreateSlotsAndStatus();
  SetTabOrderAndNames();
}

void TForm1::CreateCommandButtons() {
  Button1 = MakeButton(this, "ファイル読み込み", 287, 77, 96, 19);
  Button2 = MakeButton(this, "入力クリアー", 287, 102, 96, 20);
  Button3 = MakeButton(this, "ファイル書き込み", 287, 128, 96, 19);
  Button4 = MakeButton(this, "Help...", 287, 229, 96, 19);
  Button5 = MakeButton(this, "バージョン情報...", 287, 256, 96, 19);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Filter = "セーブデータ（KOUKAI2.DAT）|koukai2.dat";

  Bevel1 = new TBevel(GroupBox1);
  Bevel1->setGeometry(275, 109, 103, 1);
  Button6 = MakeButton(GroupBox1, "作業終了", 281, 122, 96, 19);
  Bevel2 = new TBevel(GroupBox1);
  Bevel2->setGeometry(275, 160, 103, 1);
}

void TForm1::CreateSheet() {
  // Panel1 lies under the tab control, so it is made first.
  Panel1 = new TPanel(GroupBox1);
  Panel1->setGeometry(6, 24, 244, 201);
  Panel1->SetCaption(Q("セーブデータを読込んで下さい。"));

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

  RadioGroup1 = new TRadioGroup(this);
  RadioGroup1->setFont(GothicFont(15));
  RadioGroup1->setTitle(Q("セーブ番号"));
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
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { MarkOutOfRange(edit); });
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
    velstora::Guarded([&] { mayClose = MayDropEdits(DropEditsOnQuit, "終了"); });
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
  if (FSession->HasUnwrittenEdits()) return true;
  if (!TabControl1->isVisible()) return false;
  // A box not yet stored counts when its number would change the byte it shows.
  SheetTexts shown;
  velstora::ShowRecord(*ZebFileDump1, FShownTab, FShownSlot, shown);
  const auto edits = SheetBoxes();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const auto number = BoxNumber(edits[i]->text());
    if (!number || static_cast<int8_t>(*number) != static_cast<int8_t>(StrToInt(shown[i])))
      return true;
  }
  return false;
}

bool TForm1::MayDropEdits(const char* question, const char* caption) const {
  return !HasUnwrittenEdits() || AgreesToLoss(question, caption);
}

bool TForm1::AgreesToLoss(const std::string& question, const char* caption) {
  return ApplicationMessageBox(question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
         IDYES;
}

void TForm1::ShowEditor(bool on) {
  TabControl1->setVisible(on);
  Button2->setEnabled(on);
  Button3->setEnabled(on);
}

void TForm1::Button1Click() {
  if (!MayDropEdits(DropEditsOnRead, "ファイル読み込み")) return;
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
  if (!MayDropEdits(DropEditsOnRead, "ファイル読み込み")) return;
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
  StatusBar1->SetPanelText(0, QString::fromStdString(FSession->Name()));
  StoreLastFolder(PlacementKey, ParentFolder(FSession->Name()));
  if (RadioGroup1->ItemIndex() < 0) {
    RadioGroup1->setFocus();
    Panel1->SetCaption(Q("セーブ番号を選択して下さい。"));
    return;
  }
  ShowEditor(true);
  FShownTab = TabControl1->TabIndex();
  FShownSlot = RadioGroup1->ItemIndex();
  ShowRecord(FShownTab, FShownSlot);
}

void TForm1::Button2Click() {
  ShowRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
}

bool TForm1::SheetBoxesConvert() {
  for (TEdit* edit : SheetBoxes()) {
    try {
      StrToInt(Trim(edit->text().toStdString()));
    } catch (const EConvertError& error) {
      velstora::ShowErrorReport(error);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
  }
  return true;
}

void TForm1::Button3Click() {
  // An image that is not the file it names must not replace that file, nor its backup.
  if (!ImageHoldsItsFile()) {
    StoreRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
    velstora::ShowMessage(FSession->Write().Text);
    return;
  }
  // Nothing touches the disk before every box is a number.
  if (!SheetBoxesConvert()) return;
  StoreRecord(TabControl1->TabIndex(), RadioGroup1->ItemIndex());
  // The session says what stops the write; a Yes to its question lets the same write go on.
  velstora::WriteConsent consent;
  for (;;) {
    const velstora::Outcome written = FSession->Write(consent);
    if (written.Lifts == velstora::Consent::None) {
      velstora::ShowMessage(written.Text);
      return;
    }
    if (!AgreesToLoss(written.Question, "ファイル書き込み")) return;
    if (written.Lifts == velstora::Consent::OverwriteChange) consent.OverwriteChange = true;
    if (written.Lifts == velstora::Consent::WithoutBackUp) consent.WithoutBackUp = true;
  }
}

void TForm1::Button4Click() {
  velstora::ShowHelp(this, HelpFile, 1);
}

void TForm1::Button5Click() {
  std::unique_ptr<TfrmAboutMan> box(new TfrmAboutMan(this));
  frmAboutMan = box.get();
  box->ShowModal();
  frmAboutMan = nullptr;
}

void TForm1::Button6Click() {
  // One question: with unwritten edits, the one that says they will be lost.
  if (HasUnwrittenEdits() ? !AgreesToLoss(DropEditsOnQuit, "終了")
                          : ApplicationMessageBox("作業を終了しますか？", "終了",
                                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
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
  } catch (const Exception&) {
    revert();
    throw;
  }
  FShownTab = TabControl1->TabIndex();
  FShownSlot = RadioGroup1->ItemIndex();
  ShowRecord(FShownTab, FShownSlot);
}

void TForm1::TabControl1Change() {
  // The boxes still show the earlier record; so must the tabs.
  MoveToSelectedRecord([this] { TabControl1->SetTabIndex(FShownTab); });
}

void TForm1::RadioGroup1Click() {
  if (OpenDialog1->FileName.empty() || RadioGroup1->ItemIndex() < 0 || !ImageHoldsItsFile()) {
    // An ignored choice must not leave the group naming another record than the boxes show.
    if (FShownSlot >= 0) RadioGroup1->SetItemIndex(FShownSlot);
    return;
  }
  ShowEditor(true);
  MoveToSelectedRecord([this] { RadioGroup1->SetItemIndex(FShownSlot); });
}

void TForm1::MarkOutOfRange(TEdit* edit) {
  const auto number = BoxNumber(edit->text());
  const bool outside = number && (*number < -128 || *number > 255);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text,
                   outside ? QColor(Qt::red) : QApplication::palette(edit).color(QPalette::Text));
  edit->setPalette(palette);
  // Nothing is clamped: the box keeps what was typed, and says what will be stored.
  edit->setToolTip(outside ? QString::fromStdString(velstora::SubstituteArg(
                                 OutOfRangeTip, IntToStr(static_cast<int8_t>(*number))))
                           : QString());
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
  for (std::size_t i = 0; i < edits.size(); ++i)
    edits[i]->setText(QString::fromStdString(texts[i]));
}

void TForm1::StoreRecord(int32_t character, int32_t slot) {
  velstora::StoreRecord(*ZebFileDump1, character, slot, SheetBoxTexts());
}
