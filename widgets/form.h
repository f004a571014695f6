#pragma once

#include <QWidget>

#include <optional>

// How a form picks its place when first shown.
enum TPosition { poDesigned, poScreenCenter };

// How a form's frame behaves: bsSizeable lets the user resize it; bsDialog has a title and a
// close box only, and a size that only the program changes.
enum TFormBorderStyle { bsSizeable, bsDialog };

// A top-level window whose bounds are its outer bounds: Left, Top, Width and Height are
// the outer bounds, frame included once the window manager has framed the window (with no window
// manager, or offscreen, there is no frame and outer bounds are the client area's). An outer size
// set before the frame is known is kept as the outer size when the frame arrives, so storing and
// restoring the bounds never grows the window by its frame. When first shown, the window is moved
// just enough to lie wholly on its screen's available area (a sizeable one larger than that area
// is made smaller); a place that fits is kept.
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int value);
  void SetTop(int value);
  void SetWidth(int value);
  void SetHeight(int value);

  TPosition Position = poDesigned;
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }

  // The outer bounds the window had when last neither maximised nor minimised (its bounds now
  // when it never was); what it goes back to from maximised.
  QRect NormalBounds() const;
  // Shows the window maximised when it is first shown, once placed at its normal bounds.
  void MaximizeWhenShown() { FMaximizePending = true; }

  // Shows the window application-modal and returns when it has been closed.
  void ShowModal();

 signals:
  void Closed();

 protected:
  // Sets the designed client size and outer position, before any placement is restored.
  void DesignBounds(int left, int top, int clientWidth, int clientHeight);
  void SetBorderStyle(TFormBorderStyle style);
  // Runs inside the error-report wrapper when the window closes.
  virtual void FormClose() {}

  void closeEvent(QCloseEvent* event) override;
  // Enter on a focused push button presses it, as Space does.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The frame around the window, or a null size while none is known.
  QSize FrameExtra() const;
  void CentreOnScreen();
  // Moves the window (its outer corner at from, else where it is) just onto its screen.
  void FitOnScreen(std::optional<QPoint> from = std::nullopt);
  // Once a frame is known, turns outer sizes asked for before it into client sizes.
  void ApplyFrame();
  void RememberNormalBounds();
  // Every change of size by the program goes through here, so a dialog's size stays fixed at it.
  void ResizeClient(int clientWidth, int clientHeight);

  TFormBorderStyle FBorderStyle = bsSizeable;
  bool FPlaced = false;
  bool FCentred = false;     // centred before the frame was known: centre again with it
  bool FFitPending = false;  // fitted before the frame was known: fit again with it
  bool FMaximizePending = false;
  QPoint FPlacedAt;  // the outer corner it was first put at
  std::optional<QRect> FNormalBounds;
  std::optional<int> FOuterWidth;
  std::optional<int> FOuterHeight;
};
