#pragma once
// Controls whose text wraps inside a fixed size: at word boundaries, and
// inside a word (a long path) when the word alone is wider than the control.

#include <QCheckBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace kirsal::ui {

/// A caption of fixed size, top-left aligned, plain text.
class WrapLabel : public QWidget {
 public:
  explicit WrapLabel(QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

/// A check box whose caption wraps beside the box, centred vertically;
/// a click anywhere on the control toggles it.
class WrapCheckBox : public QCheckBox {
 public:
  explicit WrapCheckBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};

/// A push button that Enter and Return press too, as Space does, wherever
/// it sits (outside a dialog a button takes only Space).
class EnterButton : public QPushButton {
 public:
  explicit EnterButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kirsal::ui
