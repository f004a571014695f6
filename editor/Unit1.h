#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "components/zebbkup.h"
#include "components/zebfileio.h"
#include "editor/charsheet.h"
#include "widgets/edit.h"
#include "widgets/form.h"

class QGroupBox;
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
  QGroupBox* GroupBox1;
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
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  std::array<TEdit*, 9> SheetBoxes() const;  // Edit1 ... Edit9
  SheetTexts SheetBoxTexts() const;
  void ShowRecord(int32_t character, int32_t slot);
  void StoreRecord(int32_t character, int32_t slot);
  // True while the image holds the file its FileName names, read whole by the last read.
  bool ImageHoldsItsFile() const;

  int32_t FShownTab = 0;
  int32_t FShownSlot = -1;
  bool FImageLoaded = false;
};
