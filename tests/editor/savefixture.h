#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/Unit1.h"
#include "tests/support/datahome.h"
#include "tests/support/gui.h"
#include "tests/support/tempdir.h"
#include "widgets/msgbox.h"
#include "widgets/msgbox_testhelper.h"
#include "widgets/opendialog_testhelper.h"
#include "widgets/radiogroup.h"
#include "widgets/tabcontrol.h"

namespace velstora::testing {

// The editor window over a save of our own, with a history of its own, read in slot 3.
class OpenSave : public ::testing::Test {
 protected:
  static constexpr std::size_t FileSize = 306700;
  static constexpr std::array<int, 9> Attribute{0, 1, 2, 3, 4, 5, 6, 8, 9};
  static constexpr int Slot = 2;

  // Worked out here on its own, so that a wrong record in the window shows.
  static std::size_t At(int character, int slot, std::size_t field) {
    return 3426 + 50 * static_cast<std::size_t>(character) +
           33659 * static_cast<std::size_t>(slot) + static_cast<std::size_t>(Attribute[field]);
  }

  void SetUp() override {
    Original = PatternBytes(FileSize);
    for (std::size_t field = 0; field < 9; ++field)
      Original[At(0, Slot, field)] = static_cast<unsigned char>(field + 1);
    SavePath = Dir / "KOUKAI2.DAT";
    WriteBytes(SavePath, Original);
    Window = std::make_unique<TForm1>();
    Window->show();
    // Shortcuts go to the active window only.
    Window->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Window.get(); }));
    Click(Window->RadioGroup1->Button(Slot));
    velstora::testhooks::SetNextFileChoice(SavePath);
    Click(Window->Button1);
  }

  void TearDown() override { Window.reset(); }

  std::array<TEdit*, 9> Edits() const {
    return {Window->Edit1, Window->Edit2, Window->Edit3, Window->Edit4, Window->Edit5,
            Window->Edit6, Window->Edit7, Window->Edit8, Window->Edit9};
  }

  void ChooseTab(int tab) {
    Click(Window->TabControl1, Window->TabControl1->TabRect(tab).center());
  }

  // Writes, and expects the one message of a write that went through.
  void WriteExpectingSuccess() {
    velstora::testhooks::SetNextAnswer(standin::IDOK);
    Click(Window->Button3);
    const auto boxes = velstora::testhooks::TakeAnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text.rfind("データを書き換えました。", 0), 0u) << boxes[0].Text;
  }

  PrivateDataHome Data;
  TempDir Dir;
  std::vector<unsigned char> Original;
  std::string SavePath;
  std::unique_ptr<TForm1> Window;
};

}  // namespace velstora::testing
