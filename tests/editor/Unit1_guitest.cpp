#include "editor/Unit1.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "about/Aboutman.h"
#include "base/exceptions.h"
#include "core/messages.h"
#include "tests/support/datahome.h"
#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/appsetup.h"
#include "widgets/msgbox.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/opendialog.h"
#include "widgets/opendialog_testhelper.h"
#include "widgets/panel.h"
#include "widgets/radiogroup.h"
#include "widgets/statusbar.h"
#include "widgets/tabcontrol.h"
#include "widgets/updown.h"

using namespace velstora::testing;

namespace {

constexpr std::size_t FileSize = 306700;
constexpr std::array<int, 9> Attribute{0, 1, 2, 3, 4, 5, 6, 8, 9};

// Worked out here on its own, so that a wrong record in the window shows.
std::size_t Base(int character, int slot) {
  return 3426 + 50 * character + 33659 * slot;
}

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"config", "runtime", "home"})
      std::filesystem::create_directory(Dir.path() / folder);
    std::filesystem::permissions(Dir.path() / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Dir / "runtime").c_str(), 1);
    setenv("HOME", (Dir / "home").c_str(), 1);
    Original = PatternBytes(FileSize);
    // Known values in the records the tests visit.
    SetField(Original, 0, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetField(Original, 2, 2, {0x00, 0x64, 0x7F, 0x80, 0xC8, 0xFF, 10, 11, 12});
    SetField(Original, 0, 4, {40, 41, 42, 43, 44, 45, 46, 47, 48});
    SetField(Original, 3, 4, {30, 31, 32, 33, 34, 35, 36, 37, 38});
    SavePath = Dir / "KOUKAI2.DAT";
    WriteBytes(SavePath, Original);
    Window = std::make_unique<TForm1>();
    Window->show();
  }

  void TearDown() override { Window.reset(); }

  static void SetField(std::vector<unsigned char>& bytes, int character, int slot,
                       const std::array<unsigned char, 9>& values) {
    for (std::size_t i = 0; i < 9; ++i) bytes[Base(character, slot) + Attribute[i]] = values[i];
  }

  std::array<QLineEdit*, 9> Edits() const {
    return {Window->Edit1, Window->Edit2, Window->Edit3, Window->Edit4, Window->Edit5,
            Window->Edit6, Window->Edit7, Window->Edit8, Window->Edit9};
  }

  QStringList Texts() const {
    QStringList texts;
    for (QLineEdit* edit : Edits()) texts << edit->text();
    return texts;
  }

  QStringList Expected(const std::vector<unsigned char>& bytes, int character, int slot) const {
    QStringList texts;
    for (int index : Attribute)
      texts << QString::number(static_cast<signed char>(bytes[Base(character, slot) + index]));
    return texts;
  }

  // Runs the read command, choosing the file in its dialog.
  void Read(const QString& path) {
    velstora::testhooks::SetNextFileChoice(path.toStdString());
    Click(Window->Button1);
  }

  void ChooseSlot(int slot) { Click(Window->RadioGroup1->Button(slot)); }
  void ChooseTab(int tab) {
    Click(Window->TabControl1, Window->TabControl1->TabRect(tab).center());
  }

  // Clicks a command that shows exactly one message box, and returns its text.
  QString ClickAndRead(QPushButton* button) {
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    Click(button);
    const auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? QString() : QString::fromStdString(boxes.back().Text);
  }

  // The texts of the message boxes shown since the last look.
  static QStringList Shown() {
    QStringList texts;
    for (const std::string& text : AnsweredTexts()) texts << QString::fromStdString(text);
    return texts;
  }

  bool Editing() const {
    return Window->TabControl1->isVisible() && Window->Button2->isEnabled() &&
           Window->Button3->isEnabled();
  }

  TempDir Dir;
  std::vector<unsigned char> Original;
  std::string SavePath;
  std::unique_ptr<TForm1> Window;
};

TEST_F(EditorWindow, StartsWaitingForAFileAtItsDesignedPlace) {
  EXPECT_EQ(Window->windowTitle(), Q("エディット画面"));
  EXPECT_EQ(Window->size(), QSize(401, 311));
  EXPECT_EQ(Window->pos(), QPoint(438, 321));
  EXPECT_FALSE(Window->TabControl1->isVisible());
  EXPECT_TRUE(Window->Panel1->isVisible());
  EXPECT_EQ(Window->Panel1->Caption(), Q("セーブデータを読込んで下さい。"));
  EXPECT_FALSE(Window->Button2->isEnabled());
  EXPECT_FALSE(Window->Button3->isEnabled());
  for (QWidget* enabled : std::initializer_list<QWidget*>{
           Window->Button1, Window->Button4, Window->Button5, Window->Button6, Window->RadioGroup1})
    EXPECT_TRUE(enabled->isEnabled()) << enabled->objectName().toStdString();
  EXPECT_EQ(Window->RadioGroup1->ItemIndex(), -1);
  EXPECT_EQ(Window->TabControl1->TabIndex(), 0);
  EXPECT_EQ(Window->TabControl1->Tabs(), (QStringList{Q("ジョアン"), Q("カタリーナ"), Q("オットー"),
                                                      Q("エルネスト"), Q("ピエトロ"), Q("アル")}));
  EXPECT_EQ(Texts(), QStringList(9, QStringLiteral("0")));
  EXPECT_EQ(Window->Label8->text(), Q("航海ﾚﾍﾞﾙ"));
  EXPECT_EQ(Window->Label9->text(), Q("戦術ﾚﾍﾞﾙ"));
  EXPECT_EQ(Window->StatusBar1->PanelCount(), 1);
  EXPECT_EQ(Window->StatusBar1->PanelWidth(0), 500);

  // A slot chosen now is only kept by the group.
  ChooseSlot(4);
  EXPECT_EQ(Window->RadioGroup1->ItemIndex(), 4);
  EXPECT_FALSE(Window->TabControl1->isVisible());
  EXPECT_FALSE(Window->Button3->isEnabled());
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(EditorWindow, TabVisitsTheBoxesInOrderAndSkipsTheUpDownButtons) {
  const auto edits = Edits();
  std::vector<QWidget*> expected(edits.begin(), edits.end());
  expected.insert(expected.end(), {Window->Button6, Window->Button1, Window->Button2,
                                   Window->Button3, Window->Button4, Window->Button5});
  QWidget* at = Window->Edit1;
  for (std::size_t i = 1; i < expected.size(); ++i) {
    do {
      at = at->nextInFocusChain();
    } while ((at->focusPolicy() & Qt::TabFocus) == 0);
    EXPECT_EQ(at, expected[i]) << "stop " << i << ": " << at->objectName().toStdString();
  }
}

TEST_F(EditorWindow, ReadWithoutSlotAsksForOneThenTheChosenSlotShowsCharacterZero) {
  Read(QString::fromStdString(SavePath));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_EQ(Window->StatusBar1->PanelText(0), QString::fromStdString(SavePath));
  EXPECT_EQ(Window->Panel1->Caption(), Q("セーブ番号を選択して下さい。"));
  EXPECT_FALSE(Editing());
  QWidget* focus = Window->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(Window->RadioGroup1->isAncestorOf(focus));

  ChooseSlot(2);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Texts(), Expected(Original, 0, 2));
  // Nothing was stored on the way: a write leaves every byte as it was.
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  EXPECT_EQ(ReadBytes(SavePath), Original);
}

TEST_F(EditorWindow, ShowsBytesSignedAndStoresEditsIntoTheRecordShown) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Texts(), Expected(Original, 0, 2));

  Type(Window->Edit1, QStringLiteral("150"));
  Type(Window->Edit9, QStringLiteral(" $1F "));
  ChooseTab(2);  // stores character 0, shows character 2 in the same slot
  EXPECT_EQ(Texts(),
            (QStringList{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("127"),
                         QStringLiteral("-128"), QStringLiteral("-56"), QStringLiteral("-1"),
                         QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
  Type(Window->Edit2, QStringLiteral("-129"));
  ChooseSlot(4);  // stores character 2 of slot 2, shows character 2 of slot 4
  EXPECT_EQ(Texts(), Expected(Original, 2, 4));
  ChooseTab(3);
  EXPECT_EQ(Texts(), Expected(Original, 3, 4));

  ChooseSlot(2);
  ChooseTab(0);
  EXPECT_EQ(Window->Edit1->text(), QStringLiteral("-106"));
  EXPECT_EQ(Window->Edit9->text(), QStringLiteral("31"));

  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  std::vector<unsigned char> expected = Original;
  expected[Base(0, 2) + 0] = 0x96;
  expected[Base(0, 2) + 9] = 0x1F;
  expected[Base(2, 2) + 1] = 0x7F;
  EXPECT_EQ(ReadBytes(SavePath), expected);  // index 7 and everything else untouched
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), Original);
}

TEST_F(EditorWindow, ClearInputShowsWhatTheImageHoldsAndReadingAgainDropsEdits) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit3, QStringLiteral("77"));
  ChooseTab(1);
  ChooseTab(0);
  Type(Window->Edit3, QStringLiteral("99"));
  Click(Window->Button2);
  EXPECT_EQ(Window->Edit3->text(), QStringLiteral("77"));  // the stored edit, not the disk's

  // Reading again asks first: the stored 77 and the typed 55 are not written.
  Type(Window->Edit3, QStringLiteral("55"));
  velstora::testhooks::SetNextAnswer(standin::IDYES);
  Read(QString::fromStdString(SavePath));
  EXPECT_EQ(Shown().size(), 1);
  EXPECT_EQ(Texts(), Expected(Original, 0, 2));
}

TEST_F(EditorWindow, SecondWriteBacksUpTheFirstWritesResult) {
  ChooseSlot(4);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit1, QStringLiteral("1"));
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  const std::vector<unsigned char> first = ReadBytes(SavePath);
  EXPECT_EQ(first[Base(0, 4)], 1);
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), Original);

  Type(Window->Edit1, QStringLiteral("2"));
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  EXPECT_EQ(ReadBytes(SavePath)[Base(0, 4)], 2);
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), first);
  EXPECT_TRUE(Editing());
}

TEST_F(EditorWindow, WriteWithABoxThatIsNoNumberTouchesNeitherBackupNorFile) {
  ChooseSlot(4);
  Read(QString::fromStdString(SavePath));
  const std::vector<unsigned char> oldBackup(100, 0x5A);
  WriteBytes(Dir / "KOUKAI2.BAK", oldBackup);
  Type(Window->Edit2, QStringLiteral("7"));
  Type(Window->Edit4, Q("５ｋ"));  // as an input method types it: "5k"
  Type(Window->Edit6, QStringLiteral("abc"));
  Window->Edit1->setFocus();
  const QString report = ClickAndRead(Window->Button3);
  EXPECT_EQ(report, Q("'5k' は整数ではありません."));
  EXPECT_EQ(ReadBytes(SavePath), Original);
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), oldBackup);
  EXPECT_EQ(Window->focusWidget(), Window->Edit4);
  EXPECT_EQ(Window->Edit4->selectedText(), Q("5k"));
  EXPECT_TRUE(Editing());
}

TEST_F(EditorWindow, FailedSaveShowsTheFailureAndNoSuccess) {
  const TempDir other;
  const std::string path = other / "KOUKAI2.DAT";
  WriteBytes(path, Original);
  ChooseSlot(0);
  Read(QString::fromStdString(path));
  std::filesystem::remove_all(other.path());
  // The file went away since it was read: write anyway.
  velstora::testhooks::SetNextAnswer(standin::IDYES);
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Click(Window->Button3);
  // The reason on a line of its own under the failure.
  EXPECT_EQ(Shown().back(), Q("ﾌｧｲﾙ ") + QString::fromStdString(path) +
                                Q(" を作成できません\nファイルまたはフォルダーがありません。"));
  EXPECT_FALSE(std::filesystem::exists(other.path()));
}

TEST_F(EditorWindow, CancelledReadChangesNothingAndShowsNothing) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit1, QStringLiteral("5"));
  ChooseTab(1);
  ChooseTab(0);
  const QString status = Window->StatusBar1->PanelText(0);

  velstora::testhooks::SetNextAnswer(standin::IDYES);  // edits would be lost: read anyway
  velstora::testhooks::SetNextFileChoice(std::nullopt);
  Click(Window->Button1);
  EXPECT_EQ(Shown().size(), 1);  // the question, and nothing after the cancel
  EXPECT_EQ(Window->StatusBar1->PanelText(0), status);
  EXPECT_EQ(Window->Edit1->text(), QStringLiteral("5"));
  EXPECT_EQ(Window->RadioGroup1->ItemIndex(), 2);
  EXPECT_EQ(Window->TabControl1->TabIndex(), 0);
  EXPECT_TRUE(Editing());
  EXPECT_TRUE(Window->HasUnwrittenEdits());

  // The edit is still the one written, over the file that was read.
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  std::vector<unsigned char> expected = Original;
  expected[Base(0, 2)] = 5;
  EXPECT_EQ(ReadBytes(SavePath), expected);
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), Original);
  EXPECT_FALSE(Window->HasUnwrittenEdits());
}

TEST_F(EditorWindow, ReadOfAMissingFileNeverShowsAnEmptyImageNorWritesOverThatName) {
  const QString missing = QString::fromStdString(Dir / "koukai2.dat.missing");
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Read(missing);
  EXPECT_EQ(Shown(),
            QStringList{Q("ﾌｧｲﾙ ") + missing + Q(" は開けません\nそのファイルはありません。")});
  EXPECT_EQ(Window->StatusBar1->PanelText(0), QString());  // it names only a file that was read
  ChooseSlot(3);                                           // nothing loaded: no record to show
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Window->Panel1->Caption(), Q("セーブデータを読込んで下さい。"));

  // The slot kept by the group is used by the next good read.
  Read(QString::fromStdString(SavePath));
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Window->RadioGroup1->ItemIndex(), 3);
}

// A file named on the command line goes the read command's way, as if chosen in its dialog.
TEST_F(EditorWindow, OpenFileReadsTheNameAsTheDialogsChoice) {
  Window->OpenFile(SavePath);
  EXPECT_EQ(Shown(), QStringList{});
  EXPECT_EQ(Window->StatusBar1->PanelText(0), QString::fromStdString(SavePath));
  EXPECT_EQ(Window->Panel1->Caption(), Q("セーブ番号を選択して下さい。"));
  ChooseSlot(2);
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Texts(), Expected(Original, 0, 2));
  // The write goes to the named file, its backup beside it.
  Type(Window->Edit1, Q("99"));
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  std::vector<unsigned char> written = Original;
  written[Base(0, 2)] = 99;
  EXPECT_EQ(ReadBytes(SavePath), written);
  EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), Original);

  // Edits not yet written are asked for first; いいえ keeps them and reads nothing.
  const std::string folder = Dir / "folder";
  std::filesystem::create_directory(folder);
  Type(Window->Edit1, Q("5"));
  velstora::testhooks::SetNextAnswer(standin::IDNO);
  Window->OpenFile(folder);
  ASSERT_EQ(AnsweredTexts().size(), 1u);
  EXPECT_EQ(Window->Edit1->text(), Q("5"));
  EXPECT_EQ(Window->StatusBar1->PanelText(0), QString::fromStdString(SavePath));

  // A name that cannot be read: the same message and the same state as through the dialog.
  Type(Window->Edit1, Q("99"));
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Window->OpenFile(folder);
  const QStringList opened = Shown();
  const QString status = Window->StatusBar1->PanelText(0);
  const bool editing = Editing();
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Read(QString::fromStdString(folder));
  EXPECT_EQ(Shown(), opened);
  EXPECT_EQ(opened, QStringList{Q("ﾌｧｲﾙ ") + QString::fromStdString(folder) +
                                Q(" は開けません\nフォルダーです。")});
  EXPECT_EQ(Window->StatusBar1->PanelText(0), status);
  EXPECT_EQ(Editing(), editing);
}

// A file that cannot be read, or is refused, never takes the open save's place: its image, its
// name in the status bar, its edits and its write all stay the open save's.
TEST_F(EditorWindow, AFailedOrRefusedReadLeavesTheOpenSaveOpen) {
  const std::string other = (Dir.path() / "OTHER" / "KOUKAI2.DAT").string();
  std::filesystem::create_directory(Dir.path() / "OTHER");
  const std::string shortFile = (Dir.path() / "OTHER" / "koukai2.dat").string();
  WriteBytes(shortFile, std::vector<unsigned char>(306616, 0x11));  // one byte short
  for (const std::string& refused : {other, shortFile}) {
    SCOPED_TRACE(refused);
    WriteBytes(SavePath, Original);
    Window = std::make_unique<TForm1>();
    Window->show();
    ChooseSlot(4);
    Read(QString::fromStdString(SavePath));
    Type(Window->Edit1, QStringLiteral("9"));
    ChooseTab(3);  // the edit is in the image now

    velstora::testhooks::SetNextAnswer(standin::IDYES);  // drop the edits? yes, read the other file
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    Read(QString::fromStdString(refused));
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral("/")).toStdString();
    EXPECT_TRUE(shown[1].contains(QString::fromStdString(refused))) << shown[1].toStdString();
    EXPECT_EQ(Window->ZebFileDump1->FileName, SavePath);
    EXPECT_EQ(Window->StatusBar1->PanelText(0), QString::fromStdString(SavePath));
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(Window->HasUnwrittenEdits());
    EXPECT_EQ(Texts(), Expected(Original, 3, 4));

    ChooseTab(0);
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("9"));
    EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
    std::vector<unsigned char> expected = Original;
    expected[Base(0, 4)] = 9;
    EXPECT_EQ(ReadBytes(SavePath), expected);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(ReadBytes(shortFile), std::vector<unsigned char>(306616, 0x11));
    EXPECT_FALSE(std::filesystem::exists(Dir.path() / "OTHER" / "koukai2.BAK"));
    EXPECT_FALSE(std::filesystem::exists(Dir.path() / "OTHER" / "KOUKAI2.BAK"));
    Window.reset();
  }
}

// A move to another record with a box that is no number stores none of the boxes, says which
// box it is, and leaves the typing there.
TEST_F(EditorWindow, ARefusedMoveStoresNothingAndFocusesTheBadBox) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit2, QStringLiteral("7"));  // before the bad box
  Type(Window->Edit4, QStringLiteral("abc"));
  Type(Window->Edit6, QStringLiteral("1 2"));  // after it: the first is reported
  Type(Window->Edit8, QStringLiteral("8"));

  struct Change {
    const char* name;
    std::function<void()> choose;
  };
  const std::vector<Change> changes{{"tab", [&] { ChooseTab(3); }},
                                    {"slot", [&] { ChooseSlot(4); }}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Window->Edit1->setFocus();
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    change.choose();
    EXPECT_EQ(Shown(), QStringList{Q("'abc' は整数ではありません.")});
    EXPECT_EQ(Window->TabControl1->TabIndex(), 0);
    EXPECT_EQ(Window->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(Window->focusWidget(), Window->Edit4);
    EXPECT_EQ(Window->Edit4->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(Window->Edit2->text(), QStringLiteral("7"));  // the typing stays
  }
  // Nothing was stored: clear input shows the record as it was, and typing its old values
  // again is no edit.
  Click(Window->Button2);
  EXPECT_EQ(Texts(), Expected(Original, 0, 2));
  EXPECT_FALSE(Window->HasUnwrittenEdits());
  Type(Window->Edit4, QStringLiteral("4"));
  EXPECT_FALSE(Window->HasUnwrittenEdits());

  // Once every box is a number the move goes on.
  Type(Window->Edit4, QStringLiteral("40"));
  ChooseTab(3);
  EXPECT_EQ(Window->TabControl1->TabIndex(), 3);
  EXPECT_EQ(Texts(), Expected(Original, 3, 2));
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  std::vector<unsigned char> expected = Original;
  expected[Base(0, 2) + 3] = 40;
  EXPECT_EQ(ReadBytes(SavePath), expected);
}

TEST_F(EditorWindow, QuitAnsweredNoStaysAndYesClosesAndStoresThePlacement) {
  const std::filesystem::path registry = Dir.path() / "config" / "velstora" / "registry.reg";
  velstora::testhooks::SetNextAnswer(standin::IDNO);
  Click(Window->Button6);
  auto boxes = velstora::testhooks::TakeAnsweredBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "作業を終了しますか？");
  EXPECT_EQ(boxes[0].Caption, "終了");
  EXPECT_EQ(boxes[0].Flags, standin::MB_YESNO | standin::MB_ICONQUESTION);
  EXPECT_TRUE(Window->isVisible());
  EXPECT_FALSE(std::filesystem::exists(registry));

  velstora::testhooks::SetNextAnswer(standin::IDYES);
  Click(Window->Button6);
  EXPECT_EQ(Shown().size(), 1);  // one question, not a second one from the close
  EXPECT_FALSE(Window->isVisible());
  std::ifstream in(registry);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("SOFTWARE\\ZEB\\VELSTORA\\UNIT1]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Left\"=dword:000001b6"), std::string::npos) << text;
}

TEST_F(EditorWindow, AboutShowsItsBoxModallyAndDestroysIt) {
  QPointer<TfrmAboutMan> shown;
  bool met = false;
  WhenModalShown([&](QWidget* modal) {
    met = true;
    shown = qobject_cast<TfrmAboutMan*>(modal);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(frmAboutMan, shown.data());
    EXPECT_EQ(shown->parentWidget(), Window.get());
    modal->close();
  });
  Click(Window->Button5);
  EXPECT_TRUE(met);
  EXPECT_EQ(frmAboutMan, nullptr);
  EXPECT_TRUE(WaitFor([&] { return shown.isNull(); }));
}

TEST_F(EditorWindow, HelpOpensTheHelpFileFromTheCurrentFolder) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Dir.path());
  std::ofstream(Dir / "velstora.hlp")
      << "<html><body><h1 id=\"1\">ヘルプ</h1><p>本文</p></body></html>\n";
  const QWidgetList before = QApplication::topLevelWidgets();
  Click(Window->Button4);
  QWidget* viewer = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && !before.contains(widget)) viewer = widget;
    return viewer != nullptr;
  }));
  if (viewer != nullptr) {
    EXPECT_EQ(qobject_cast<QMessageBox*>(viewer), nullptr) << "the file was not found";
    viewer->close();
  }
  std::filesystem::current_path(here);
}

}  // namespace

namespace {

// Every way out of the window, with edits not yet written.
TEST_F(EditorWindow, EveryWayOfClosingAsksBeforeUnwrittenEditsAreLost) {
  struct Route {
    const char* name;
    std::function<void(TForm1&)> close;
  };
  const std::vector<Route> routes{
      {"close box", [](TForm1& window) { window.close(); }},
      {"window manager",
       [](TForm1& window) {
         QCloseEvent request;
         QApplication::sendEvent(&window, &request);
         if (request.isAccepted()) window.hide();
       }},
      {"作業終了", [](TForm1& window) { Click(window.Button6); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Window = std::make_unique<TForm1>();
    Window->show();
    ChooseSlot(2);
    Read(QString::fromStdString(SavePath));
    Type(Window->Edit1, QStringLiteral("5"));  // typed, not yet stored

    velstora::testhooks::SetNextAnswer(standin::IDNO);
    route.close(*Window);
    auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find("書き込んでいない変更があります。"), std::string::npos);
    // A Yes loses the edits: No is the default.
    EXPECT_EQ(boxes[0].Flags,
              standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("5"));

    velstora::testhooks::SetNextAnswer(standin::IDYES);
    route.close(*Window);
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_FALSE(Window->isVisible());
  }
  EXPECT_EQ(ReadBytes(SavePath), Original);
}

TEST_F(EditorWindow, WithoutUnwrittenEditsTheCloseBoxClosesAtOnce) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit1, QStringLiteral(" 1 "));  // the byte it shows, typed again
  ChooseTab(1);
  EXPECT_FALSE(Window->HasUnwrittenEdits());
  Type(Window->Edit1, QStringLiteral("9"));
  ChooseTab(0);
  EXPECT_TRUE(Window->HasUnwrittenEdits());  // stored in the image, not written
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  EXPECT_FALSE(Window->HasUnwrittenEdits());
  Window->close();
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(EditorWindow, ReadingOverUnwrittenEditsAnsweredNoKeepsThem) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit3, QStringLiteral("77"));
  ChooseTab(1);
  velstora::testhooks::SetNextAnswer(standin::IDNO);
  Click(Window->Button1);  // no dialog follows a No
  EXPECT_EQ(Shown().size(), 1);
  ChooseTab(0);
  EXPECT_EQ(Window->Edit3->text(), QStringLiteral("77"));
}

// Another program wrote the save after it was read, or another file took its name.
TEST_F(EditorWindow, FileChangedSinceReadIsOnlyOverwrittenAfterAYes) {
  struct Change {
    const char* name;
    std::function<std::vector<unsigned char>(const std::string&)> apply;
  };
  const std::vector<Change> changes{
      {"rewritten by another process",
       [&](const std::string& path) {
         auto bytes = Original;
         bytes[100] ^= 0xFF;
         const std::string fresh = Dir / "fresh";
         WriteBytes(fresh, bytes);
         EXPECT_EQ(std::system(("cp " + fresh + " " + path).c_str()), 0);
         return bytes;
       }},
      {"link swapped in",
       [&](const std::string& path) {
         const std::string elsewhere = Dir / "elsewhere.dat";
         WriteBytes(elsewhere, Original);  // the same bytes, another file
         std::filesystem::remove(path);
         std::filesystem::create_symlink(elsewhere, path);
         return Original;
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    std::filesystem::remove(Dir / "KOUKAI2.BAK");
    std::filesystem::remove(SavePath);
    WriteBytes(SavePath, Original);
    Window = std::make_unique<TForm1>();
    Window->show();
    ChooseSlot(4);
    Read(QString::fromStdString(SavePath));
    Type(Window->Edit1, QStringLiteral("1"));
    const std::vector<unsigned char> onDisk = change.apply(SavePath);

    velstora::testhooks::SetNextAnswer(standin::IDNO);
    Click(Window->Button3);
    auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find("読み込んだ後で変更されています"), std::string::npos);
    EXPECT_NE(boxes[0].Text.find(SavePath), std::string::npos);
    EXPECT_EQ(boxes[0].Flags,
              standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2);
    EXPECT_EQ(ReadBytes(SavePath), onDisk);
    EXPECT_FALSE(std::filesystem::exists(Dir / "KOUKAI2.BAK"));

    velstora::testhooks::SetNextAnswer(standin::IDYES);
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    Click(Window->Button3);
    EXPECT_EQ(Shown().back(), Q("データを書き換えました。"));
    EXPECT_EQ(ReadBytes(Dir / "KOUKAI2.BAK"), onDisk);  // what the other program wrote is kept
    EXPECT_EQ(ReadBytes(SavePath)[Base(0, 4)], 1);
    Window.reset();
  }
}

// No backup can be made, and the history cannot keep the file either: the write asks, in our own
// words, whether to write without one (No is the default); No writes nothing, Yes writes and
// leaves the old backup's name alone. With the history, its generation is enough: no question,
// and the message says the backup could not be made.
TEST_F(EditorWindow, AWriteWithoutABackUpIsOnlyDoneAfterAYes) {
  struct Case {
    const char* what;
    std::function<void()> block;
  };
  const std::string bak = Dir / "KOUKAI2.BAK";
  const std::vector<Case> cases{
      {"a folder", [&] { std::filesystem::create_directory(bak); }},
      {"a read-only file",
       [&] {
         WriteBytes(bak, {1, 2, 3});
         std::filesystem::permissions(bak, std::filesystem::perms::owner_read);
       }},
  };
  const auto start = [&](const Case& c) {
    std::filesystem::remove_all(bak);
    WriteBytes(SavePath, Original);
    c.block();
    Window = std::make_unique<TForm1>();
    Window->show();
    ChooseSlot(4);
    Read(QString::fromStdString(SavePath));
    Type(Window->Edit1, QStringLiteral("1"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velstora::testing::PrivateDataHome noHistory;
    noHistory.Block();
    const std::string refused =
        velstora::SubstituteArg(velstora::FolderRefusedText, noHistory.App());
    start(c);

    velstora::testhooks::SetNextAnswer(standin::IDNO);
    Click(Window->Button3);
    auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              refused + "\n" + velstora::SubstituteArg(velstora::NoBackUpQuestion, bak));
    EXPECT_EQ(boxes[0].Caption, "ファイル書き込み");
    EXPECT_EQ(boxes[0].Flags,
              standin::MB_YESNO | standin::MB_ICONQUESTION | standin::MB_DEFBUTTON2);
    EXPECT_EQ(ReadBytes(SavePath), Original);
    EXPECT_TRUE(Window->HasUnwrittenEdits());

    velstora::testhooks::SetNextAnswer(standin::IDYES);
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    Click(Window->Button3);
    EXPECT_EQ(Shown().back(), Q("データを書き換えました。\n") + QString::fromStdString(refused));
    EXPECT_EQ(ReadBytes(SavePath)[Base(0, 4)], 1);
    EXPECT_FALSE(Window->HasUnwrittenEdits());
    std::filesystem::permissions(bak, std::filesystem::perms::owner_all);
    Window.reset();
  }

  start(cases[0]);
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Click(Window->Button3);
  EXPECT_EQ(Shown().back(),
            Q("データを書き換えました。\n") +
                QString::fromStdString(velstora::SubstituteArg(velstora::BackUpNotMadeText, bak) +
                                       velstora::SubstituteArg(velstora::KeptInHistoryText, "1")));
  EXPECT_EQ(ReadBytes(SavePath)[Base(0, 4)], 1);
  Window.reset();
}

TEST_F(EditorWindow, AFileTooShortToBeASaveIsRefusedAndNeverWritten) {
  const std::string shortFile = Dir / "koukai2.dat";
  const std::vector<unsigned char> bytes(306616, 0x11);  // one byte short of the last attribute
  WriteBytes(shortFile, bytes);
  ChooseSlot(0);
  velstora::testhooks::SetNextAnswer(standin::IDOK);
  Read(QString::fromStdString(shortFile));
  EXPECT_EQ(Shown(), QStringList{Q("ファイル ") + QString::fromStdString(shortFile) +
                                 Q(" は短すぎるため、セーブデータとして読み込めません。")});
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Window->Panel1->Caption(), Q("セーブデータを読込んで下さい。"));
  ChooseSlot(1);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(ReadBytes(shortFile), bytes);
  EXPECT_FALSE(std::filesystem::exists(Dir / "koukai2.BAK"));

  // The least size that holds every record is a save.
  WriteBytes(shortFile, std::vector<unsigned char>(306617, 0x11));
  Read(QString::fromStdString(shortFile));
  EXPECT_TRUE(Editing());
}

TEST_F(EditorWindow, ANumberOutsideAByteIsMarkedWithWhatWillBeStored) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  const QColor normal = Window->Edit1->palette().color(QPalette::Text);
  struct Case {
    const char* typed;
    bool marked;
    const char* stored;
  };
  for (const Case& c : std::vector<Case>{{"300", true, "44"},
                                         {"-129", true, "127"},
                                         {"255", false, ""},
                                         {"-128", false, ""},
                                         {"$1FF", true, "-1"},
                                         {"abc", false, ""}}) {
    SCOPED_TRACE(c.typed);
    Type(Window->Edit1, QString::fromUtf8(c.typed));
    EXPECT_EQ(Window->Edit1->text(), QString::fromUtf8(c.typed));  // nothing clamped
    EXPECT_EQ(Window->Edit1->palette().color(QPalette::Text) == QColor(Qt::red), c.marked);
    if (c.marked)
      EXPECT_TRUE(Window->Edit1->toolTip().contains(QString::fromUtf8(c.stored)));
    else
      EXPECT_EQ(Window->Edit1->palette().color(QPalette::Text), normal);
  }
  Type(Window->Edit1, QStringLiteral("300"));
  ChooseTab(1);
  ChooseTab(0);
  EXPECT_EQ(Window->Edit1->text(), QStringLiteral("44"));
}

}  // namespace

namespace {

TEST_F(EditorWindow, TheDialogOpensInTheHomeFolderFirstThenWhereTheLastSaveWasRead) {
  velstora::testhooks::SetNextFileChoice(std::nullopt);
  Click(Window->Button1);
  EXPECT_EQ(velstora::testhooks::LastDialogFolder(), Dir / "home");

  const std::filesystem::path games = Dir.path() / "ゲーム" / "save";
  std::filesystem::create_directories(games);
  WriteBytes((games / "KOUKAI2.DAT").string(), Original);
  Read(QString::fromStdString((games / "KOUKAI2.DAT").string()));

  // Another start of the program remembers it.
  Window = std::make_unique<TForm1>();
  Window->show();
  velstora::testhooks::SetNextFileChoice(std::nullopt);
  Click(Window->Button1);
  EXPECT_EQ(velstora::testhooks::LastDialogFolder(), games.string());
}

}  // namespace

namespace {

// The buttons and the arrow keys step from the number the box shows, never against the arrow.
TEST_F(EditorWindow, TheUpDownButtonsStepFromTheNumberTheBoxShows) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  ChooseTab(2);  // shows 0, 100, 127, -128, -56, -1, 10, 11, 12
  struct Case {
    int box;            // 0 for Edit1
    const char* typed;  // nullptr: as the record shows it
    bool up;
    const char* after;
  };
  const Case cases[] = {
      {0, nullptr, true, "1"},
      {0, nullptr, false, "0"},
      {1, nullptr, true, "100"},
      {1, nullptr, false, "99"},
      {2, nullptr, true, "127"},
      {2, nullptr, false, "100"},
      {3, nullptr, true, "0"},
      {3, nullptr, false, "-128"},
      {4, nullptr, true, "0"},
      {5, nullptr, true, "0"},
      {6, "-82", true, "0"},
      {6, "120", true, "120"},
      {6, "120", false, "100"},
      {6, "$1F", true, "32"},
      {6, "abc", true, "1"},
      {7, "\xEF\xBC\x95\xEF\xBC\x90", true, "51"},  // "５０", typed by an input method
  };
  const auto edits = Edits();
  const std::array<TUpDown*, 9> upDowns{Window->UpDown1, Window->UpDown2, Window->UpDown3,
                                        Window->UpDown4, Window->UpDown5, Window->UpDown6,
                                        Window->UpDown7, Window->UpDown8, Window->UpDown9};
  for (const bool byKey : {false, true}) {
    Click(Window->Button2);  // the record as it is
    for (const Case& c : cases) {
      QLineEdit* edit = edits[c.box];
      SCOPED_TRACE(std::string(c.typed != nullptr ? c.typed : "shown ") +
                   edit->text().toStdString() + (c.up ? " up" : " down") +
                   (byKey ? " by key" : " by click"));
      if (c.typed != nullptr) Type(edit, Q(c.typed));
      if (byKey) {
        Key(edit, c.up ? Qt::Key_Up : Qt::Key_Down);
      } else {
        Click(upDowns[c.box]->findChild<QWidget*>(c.up ? QStringLiteral("up")
                                                       : QStringLiteral("down")));
      }
      EXPECT_EQ(edit->text(), Q(c.after));
      if (c.typed == nullptr) Click(Window->Button2);
    }
  }
}

// What a Japanese input method types is stored as what it means.
TEST_F(EditorWindow, FullWidthInputIsShownAndStoredAsItsHalfWidthForm) {
  ChooseSlot(4);
  Read(QString::fromStdString(SavePath));
  struct Case {
    QLineEdit* edit;
    const char* typed;
    const char* shown;
    int index;
    unsigned char stored;
  };
  const Case cases[] = {
      {Window->Edit1, "１２", "12", 0, 12},        {Window->Edit2, "－５", "-5", 1, 0xFB},
      {Window->Edit3, "＄１Ｆ", "$1F", 2, 0x1F},   {Window->Edit4, "−３", "-3", 3, 0xFD},
      {Window->Edit5, "　７　", " 7 ", 4, 7},      {Window->Edit6, "０ｘ１０", "0x10", 5, 16},
      {Window->Edit9, "＋１００", "+100", 9, 100},
  };
  std::vector<unsigned char> expected = Original;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    c.edit->setFocus();
    c.edit->clear();
    for (const QChar ch : Q(c.typed)) Key(c.edit, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    EXPECT_EQ(c.edit->text(), Q(c.shown));
    expected[Base(0, 4) + c.index] = c.stored;
  }
  EXPECT_EQ(ClickAndRead(Window->Button3), Q("データを書き換えました。"));
  EXPECT_EQ(ReadBytes(SavePath), expected);
}

// Presses Return on every real message box the window shows, as a player who only presses Enter
// would, and cancels a file dialog; what a wrong default answers shows in what follows, never as
// a test that waits for a click.
class ReturnPresser {
 public:
  struct Asked {
    QString Text;
    bool NoIsDefault;
  };

  ReturnPresser() {
    velstora::testhooks::SetAnswering(false);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
    FTimer.start(10);
  }
  ~ReturnPresser() { velstora::testhooks::SetAnswering(true); }

  std::vector<Asked> Take() { return std::exchange(FAsked, {}); }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == FLast) return;
    FLast = modal;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      dialog->reject();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    FAsked.push_back({box->text().remove(QLatin1Char('\n')),
                      box->defaultButton() == box->button(QMessageBox::No)});
    QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
    Key(focus, Qt::Key_Return);
  }

  QTimer FTimer;
  QPointer<QWidget> FLast;
  std::vector<Asked> FAsked;
};

// Every question that would lose something keeps it on Return.
TEST_F(EditorWindow, ReturnOnEveryQuestionThatWouldLoseSomethingAnswersNo) {
  ChooseSlot(4);
  Read(QString::fromStdString(SavePath));
  Type(Window->Edit1, QStringLiteral("1"));  // not yet written
  // Another program writes the file after it was read.
  std::vector<unsigned char> theirs = Original;
  theirs[100] ^= 0xFF;
  WriteBytes(SavePath + ".new", theirs);
  std::filesystem::rename(SavePath + ".new", SavePath);

  ReturnPresser player;
  struct Question {
    const char* what;
    std::function<void()> ask;
    const char* text;
  };
  const Question questions[] = {
      {"read again", [&] { Click(Window->Button1); }, "読み込むと、変更は失われます。"},
      {"作業終了", [&] { Click(Window->Button6); }, "終了すると、変更は失われます。"},
      {"the close box", [&] { Window->close(); }, "終了すると、変更は失われます。"},
      {"write over the other program's file", [&] { Click(Window->Button3); },
       "読み込んだ後で変更されています。"},
  };
  for (const Question& question : questions) {
    SCOPED_TRACE(question.what);
    question.ask();
    const auto asked = player.Take();
    ASSERT_EQ(asked.size(), 1u);  // a second box would be what a Yes went on to
    EXPECT_TRUE(asked[0].Text.contains(Q(question.text))) << asked[0].Text.toStdString();
    EXPECT_TRUE(asked[0].NoIsDefault);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->Edit1->text(), QStringLiteral("1"));
  }
  EXPECT_EQ(ReadBytes(SavePath), theirs);
  EXPECT_FALSE(std::filesystem::exists(Dir / "KOUKAI2.BAK"));

  // With nothing to lose, the quit question keeps Yes as its default: Return quits.
  auto fresh = std::make_unique<TForm1>();
  fresh->show();
  Click(fresh->Button6);
  const auto asked = player.Take();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, Q("作業を終了しますか？"));
  EXPECT_FALSE(asked[0].NoIsDefault);
  EXPECT_FALSE(fresh->isVisible());
}

// A screen reader reads "統制率 37": each box by its caption, each button by its text.
TEST_F(EditorWindow, AScreenReaderReadsEachBoxByItsCaptionAndEachButtonByItsText) {
  ChooseSlot(2);
  Read(QString::fromStdString(SavePath));
  const QStringList captions{Q("統制率"), Q("航海術"), Q("知識"),     Q("直感"),    Q("勇気"),
                             Q("剣技"),   Q("魅力"),   Q("航海ﾚﾍﾞﾙ"), Q("戦術ﾚﾍﾞﾙ")};
  const auto edits = Edits();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i + 1);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(edits[i]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Name), captions[i]);
    EXPECT_EQ(box->text(QAccessible::Value), QString::number(i + 1));  // character 0 of slot 2

    // The up/down button beside it: named after the box, its two halves after what they do.
    QAccessibleInterface* upDown = QAccessible::queryAccessibleInterface(
        Window->findChild<QWidget*>(QStringLiteral("UpDown") + QString::number(i + 1)));
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->text(QAccessible::Name), captions[i]);
    QStringList halves;
    for (int child = 0; child < upDown->childCount(); ++child)
      halves << upDown->child(child)->text(QAccessible::Name);
    EXPECT_EQ(halves, (QStringList{Q("増やす"), Q("減らす")}));
  }
  for (QPushButton* button : {Window->Button1, Window->Button2, Window->Button3, Window->Button4,
                              Window->Button5, Window->Button6}) {
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->role(), QAccessible::Button);
    EXPECT_EQ(named->text(QAccessible::Name), button->text());
  }
  // The drawn tabs: the page is known by the character it shows.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Window->TabControl1)->text(QAccessible::Name),
            Q("ジョアン"));
  ChooseTab(4);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Window->TabControl1)->text(QAccessible::Name),
            Q("ピエトロ"));
  for (int slot = 0; slot < 10; ++slot) {
    QAccessibleInterface* named =
        QAccessible::queryAccessibleInterface(Window->RadioGroup1->Button(slot));
    EXPECT_EQ(named->text(QAccessible::Name), QString::number(slot + 1));
  }
}

}  // namespace
