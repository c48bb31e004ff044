/*
 * Builds the sans-serif font for the windows at a given point size and weight, its family picked
 * from those installed.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace kirsal::ui {

namespace {

QString family() {
  // Looked up once, at the first call; the first name found installed wins, whatever its letter
  // case.
  static const QString chosen = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"MS Sans Serif", "DejaVu Sans"}) {
      if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
        return QString::fromLatin1(name);
      }
    }
    return QString::fromLatin1("Sans Serif");
  }();
  return chosen;
}

}  // namespace

QFont sans_serif(qreal points, bool bold) {
  QFont font(family());
  font.setPointSizeF(points);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace kirsal::ui
