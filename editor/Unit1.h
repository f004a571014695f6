#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "core/charsheet.h"
#include "core/history.h"
#include "core/savelayout.h"
#include "core/savesession.h"
#include "core/undojournal.h"
#include "widgets/edit.h"
#include "widgets/form.h"

class TGroupBox;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TBevel;
class TOpenDialog;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TTabControl;
class TUpDown;

// The editor window: reads the save file, shows and stores the character sheet, writes it back.
class TForm1 : public TForm {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* AOwner = nullptr);
  ~TForm1() override;

  std::unique_ptr<TZebFileDump> ZebFileDump1;
  std::unique_ptr<TZebBackUpFile> ZebBackUpFile1;
  TGroupBox* GroupBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  TOpenDialog* OpenDialog1;
  TTabControl* TabControl1;
  TEdit* Edit1;
  TEdit* Edit2;
  TEdit* Edit3;
  TEdit* Edit4;
  TEdit* Edit5;
  TEdit* Edit6;
  TEdit* Edit7;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  TUpDown* UpDown1;
  TUpDown* UpDown2;
  TUpDown* UpDown3;
  TUpDown* UpDown4;
  TUpDown* UpDown5;
  TUpDown* UpDown6;
  TUpDown* UpDown7;
  TEdit* Edit8;
  TEdit* Edit9;
  QLabel* Label8;
  QLabel* Label9;
  TUpDown* UpDown8;
  TUpDown* UpDown9;
  QPushButton* Button6;
  TStatusBar* StatusBar1;
  TRadioGroup* RadioGroup1;
  TPanel* Panel1;
  TBevel* Bevel1;
  TBevel* Bevel2;

  // The handlers; each is entered through the error-report wrapper by the event it serves.
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void TabControl1Change();
  void RadioGroup1Click();

 protected:
  void FormClose() override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A save file dropped on the window is read as the read command reads a chosen one.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 public:
  // True when closing or reading now would lose something: the image differs from the file as
  // read or last written, or a box holds what its byte does not.
  bool HasUnwrittenEdits() const;
  // Reads the named file as the read command reads the name chosen in its dialog: the same
  // question first, the same messages, the same state after.
  void OpenFile(const std::string& name);

  // The open save's history in a window of its own (Ctrl+H, the context menu).
  void ShowHistory();
  // Brings a generation back through the session, as velstora-cli restore --from does, after
  // asking about unwritten edits; then shows the restored save. Nothing when the player said no.
  std::optional<velstora::Outcome> RestoreFromHistory(const velstora::GenerationPick& which);
  // Takes back, or does again, the last change stored into the image, whichever record it went
  // to; the boxes are stored first, so typing not yet stored is a change too.
  void UndoChange();
  void RedoChange();

  // The context menu of the window and its status bar (made when first shown); its entries.
  QMenu* ContextMenu = nullptr;
  QAction* HistoryAction;
  QAction* UndoAction;
  QAction* RedoAction;

 private:
  // What the handlers do, one intent each.
  void StartWaitingForASave();  // the placement restored, the sheet hidden until a read
  void ReadSave();
  void ClearInput();
  void WriteSave();
  void OpenHelp();
  void ShowAbout();
  void Quit();
  void ShowChosenCharacter();
  void ShowChosenSlot();

  void CreateControls();
  void CreateCommandButtons();
  void CreateSheet();
  void CreateSlotsAndStatus();
  void SetTabOrderAndNames();
  void CreateMenuAndShortcuts();
  void EnableMenuEntries();
  void ShowBoxMenu(TEdit* edit, const QPoint& at);
  void ConnectHandlers();
  std::array<TEdit*, velstora::FieldCount> SheetBoxes() const;  // Edit1 ... Edit9
  velstora::SheetTexts SheetBoxTexts() const;
  void ShowRecord(int32_t character, int32_t slot);
  void StoreRecord(int32_t character, int32_t slot);
  // Stores the record shown and shows the one the tabs and slots name now. When the store fails,
  // revert puts the selection back on the record the boxes still show, and the error goes on.
  template <typename Revert>
  void MoveToSelectedRecord(Revert revert);
  void ShowEditor(bool on);
  // The second half of the read command: reads the name the dialog holds; on a refusal the
  // dialog's name goes back to previous, the open save's.
  void ReadChosenFile(const std::string& previous);
  // True while the image holds the file its FileName names, read whole by the last read.
  bool ImageHoldsItsFile() const;
  // Asks whether edits not yet written may be lost; true when there are none or the user agrees.
  bool MayDropEdits(const char* question, const char* caption) const;
  // Converts every box as a write would; on the first that is no number, reports it, puts the
  // focus on that box with its text selected, and returns false.
  bool SheetBoxesConvert();
  // Asks about every box whose number is stored as another (its low 8 bits); on the first No,
  // selects that box and returns false.
  bool OutOfRangeAgreed();
  // Asks a question whose Yes would lose data; いいえ is the default.
  static bool AgreesToLoss(const std::string& question, const char* caption);

  // The image as the window shows it: the boxes' numbers in the record they show.
  std::vector<uint8_t> ShownImage() const;
  std::array<uint8_t, velstora::FieldCount> RecordBytes(int32_t character, int32_t slot) const;
  void PutRecordBytes(int32_t character, int32_t slot,
                      const std::array<uint8_t, velstora::FieldCount>& bytes);
  // Stores the boxes into the record they show; false (reported) when one holds no number.
  bool StoreShownRecord();
  // Selects and shows a record, as if the player had chosen it.
  void GoToRecord(int32_t character, int32_t slot);
  // The open save is now as the file holds it: read, written or restored.
  void RememberFileState();
  // Marks what differs from the file as read or last written: boxes, slots, tabs, status bar.
  void UpdateMarks();
  // A box's marks: changed from fileValue (when given), and a number stored as another.
  void MarkBox(TEdit* edit, std::optional<uint8_t> fileValue);
  void UpdateStatusTip();

  int32_t FShownTab = 0;
  int32_t FShownSlot = -1;
  bool FCloseConfirmed = false;
  // The open save: what was read, and every rule of writing it, over ZebFileDump1 and
  // ZebBackUpFile1.
  std::unique_ptr<velstora::SaveSession> FSession;
  // The image's bytes when the file was read or last written, for the marks of what changed.
  std::vector<uint8_t> FFileBytes;
  velstora::UndoJournal FJournal;
  bool FMarksHeld = false;  // while a record fills its boxes, the marks wait for the last one
};
