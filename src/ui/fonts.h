#pragma once

#include <QFont>

namespace kirsal::ui {

/// "MS Sans Serif" where it is installed, else a sans-serif that has the
/// Polish letters (DejaVu Sans on Linux).
QFont sans_serif(qreal points, bool bold = false);

}  // namespace kirsal::ui
