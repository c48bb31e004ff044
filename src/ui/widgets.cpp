/*
 * Paints captions that wrap within the widget's given size and lets Return press a button.
 * lay_out() breaks the text into lines and measures it; the label draws the result from the top,
 * while the check box uses the height to shrink the font and to centre the caption beside its
 * indicator. The layout is rebuilt at each paint, so it follows the current size and font.
 */
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>

namespace kirsal::ui {

namespace {

// Lays `text` out in lines no wider than `width`; returns the height used.
qreal lay_out(QTextLayout& layout, qreal width) {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const qreal leading = QFontMetricsF(layout.font()).leading();
  qreal height = 0;
  layout.beginLayout();
  for (;;) {
    // createLine() hands out an invalid line once the text is used up. The width must be set
    // before the height is read, as it decides what the line holds.
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // Leading goes between lines, not after the last: three lines of 13 with a leading of 2 take
    // 43.
    if (height > 0) height += leading;
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

}  // namespace

WrapLabel::WrapLabel(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void WrapLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void WrapLabel::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  QTextLayout layout(text_, font());
  lay_out(layout, width());
  layout.draw(&painter, QPointF(0, 0));
}

WrapCheckBox::WrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

bool WrapCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WrapCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);

  // The indicator is drawn from a copy of the option without the caption and centred by hand: 13
  // pixels in a height of 39 start at 13.
  QStyleOptionButton box = option;
  box.text.clear();
  box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  box.rect.moveTop((height() - box.rect.height()) / 2);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

  const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
  // QRect::right() is the last pixel inside the box, hence the + 1: a box at 0 of width 13 with a
  // spacing of 6 puts the text at 19.
  const int text_left = box.rect.right() + 1 + spacing;
  const int text_width = std::max(1, width() - text_left);

  // The caption was made to fit in three lines of "MS Sans Serif"; a wider
  // substitute font is made smaller until the whole caption fits again.
  QFont caption_font = font();
  QTextLayout layout(text(), caption_font);
  qreal text_height = lay_out(layout, text_width);
  // The size drops by a quarter point at a time, so 8.25 can reach 6.0 in nine steps; what is
  // still too tall there is clipped at the bottom. A font sized in pixels reports -1 here and is
  // not shrunk.
  while (text_height > height() && caption_font.pointSizeF() > 6.0) {
    caption_font.setPointSizeF(caption_font.pointSizeF() - 0.25);
    layout.setFont(caption_font);
    layout.clearLayout();
    text_height = lay_out(layout, text_width);
  }
  const qreal text_top = std::max<qreal>(0, (height() - text_height) / 2);

  painter.save();
  painter.setClipRect(rect());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  layout.draw(&painter, QPointF(text_left, text_top));
  painter.restore();

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect =
        QRectF(text_left - 1, text_top - 1, layout.boundingRect().width() + 2, text_height + 2)
            .toAlignedRect()
            .intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

EnterButton::EnterButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Return is handled in keyPressEvent(), so the button need not be a dialog's automatic default.
  setAutoDefault(false);
}

void EnterButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    if (isEnabled()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace kirsal::ui
