#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "core/charsheet.h"
#include "core/savelayout.h"
#include "core/savesession.h"
#include "widgets/edit.h"
#include "widgets/form.h"

class TGroupBox;
class QLabel;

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

 private:
  void CreateControls();
  void CreateCommandButtons();
  void CreateSheet();
  void CreateSlotsAndStatus();
  void SetTabOrderAndNames();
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
  // Asks a question whose Yes would lose data; いいえ is the default.
  static bool AgreesToLoss(const std::string& question, const char* caption);
  // Marks the box whose number would be stored as another (its low 8 bits).
  void MarkOutOfRange(TEdit* edit);

  int32_t FShownTab = 0;
  int32_t FShownSlot = -1;
  bool FCloseConfirmed = false;
  // The open save: what was read, and every rule of writing it, over ZebFileDump1 and
  // ZebBackUpFile1.
  std::unique_ptr<velstora::SaveSession> FSession;
};
