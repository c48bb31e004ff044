#pragma once
// The help window: one locked text box with the fixed help text.

#include <QDialog>
#include <QMargins>

#include "ui/layout_keeper.h"

class QPlainTextEdit;

namespace kirsal::ui {

class Frmhelp : public QDialog {
  Q_OBJECT

 public:
  /// Creates the window with its design values and runs the keeper's load
  /// step, so it is as large as the screen before it is first shown. The
  /// keeper's state belongs to the caller and outlives the window.
  explicit Frmhelp(LayoutKeeper& keeper, QWidget* parent = nullptr);

  QPlainTextEdit* text1() const { return text1_; }

  /// The frame and caption the window is designed with, in pixels.
  static QMargins design_frame();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  /// Once the window system has given the window its frame, which may differ
  /// from the designed one (another scale factor, theme or platform): the
  /// window sized again so that it still covers the screen exactly.
  void fit_to_real_frame();

  LayoutKeeper& keeper_;
  QMargins frame_;  // the frame the window is sized for
  QPlainTextEdit* text1_;
};

}  // namespace kirsal::ui
