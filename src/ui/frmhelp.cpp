#include "ui/frmhelp.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>

#include "ui/fonts.h"
#include "ui/help_text.h"
#include "ui/qt_keeper_window.h"
#include "ui/twips.h"

namespace kirsal::ui {

QMargins Frmhelp::design_frame() {
  // The interior starts 45 twips in from the left and 330 down from the top.
  return QMargins(to_pixels(45), to_pixels(330), to_pixels(45), to_pixels(45));
}

Frmhelp::Frmhelp(LayoutKeeper& keeper, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      keeper_(keeper),
      frame_(design_frame()) {
  setObjectName(QStringLiteral("Frmhelp"));
  setWindowTitle(QStringLiteral("Pomoc"));
  setModal(true);

  text1_ = new QPlainTextEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(twips_rect(120, 120, 7695, 4215));
  text1_->setFont(sans_serif(12));
  text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text1_->setReadOnly(true);
  text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text1_->setPlainText(
      QString::fromUtf8(kTekstPomocy).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  text1_->moveCursor(QTextCursor::Start);

  // The design position: the window sits in the screen's top-left corner.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  setGeometry(
      QRect(origin + QPoint(frame_.left(), frame_.top()), twips_rect(0, 0, 7905, 4905).size()));
  setFixedSize(size());

  QtKeeperWindow window(*this, keeper, frame_);
  keeper.load_step(window);

  text1_->setFocus();
}

void Frmhelp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fit_to_real_frame();
}

// Some window systems give the frame only after the window has appeared.
void Frmhelp::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (isVisible()) fit_to_real_frame();
}

void Frmhelp::fit_to_real_frame() {
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins real(inner.left() - outer.left(), inner.top() - outer.top(),
                      outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  // Only a new frame is acted on: a window system that keeps the window off
  // the corner (a panel there) is not argued with.
  if (real == frame_) return;
  frame_ = real;
  // The keeper's own resize handling runs with each change of the size.
  QtKeeperWindow window(*this, keeper_, frame_);
  window.set_outer_width(window.screen_width());
  window.set_outer_height(window.screen_height());
  move(origin);  // a window's position is that of its frame
}

void Frmhelp::keyPressEvent(QKeyEvent* event) {
  // Only the close button closes the window; Escape does not.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kirsal::ui
