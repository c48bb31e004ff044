/*
 * Gives the layout keeper a view of one Qt window and its child widgets, measured in twips, while
 * Qt itself works in pixels. The children are listed at construction and afterwards reached by
 * index through control(). A change of the outer size goes to the window first and then to the
 * keeper's resize_step, which can read the new size back through this same object.
 */
#include "ui/qt_keeper_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "ui/twips.h"

namespace kirsal::ui {

QtKeeperWindow::QtKeeperWindow(QWidget& window, LayoutKeeper& keeper, QMargins frame)
    : window_(window), keeper_(keeper), frame_(frame) {
  // Children created after this point are not in the list, so the window must be filled first. The
  // QPointer entries turn null when a widget is deleted, which leaves the other indices unchanged.
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    controls_.append(child);
  }
}

QRect QtKeeperWindow::screen_rect() const {
  const QScreen* screen = window_.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect();
}

QWidget* QtKeeperWindow::control(int i) const {
  return i >= 0 && i < controls_.size() ? controls_[i].data() : nullptr;
}

float QtKeeperWindow::screen_width() { return to_twips(screen_rect().width()); }
float QtKeeperWindow::screen_height() { return to_twips(screen_rect().height()); }

std::optional<float> QtKeeperWindow::outer_width() {
  return to_twips(window_.width() + frame_.left() + frame_.right());
}

std::optional<float> QtKeeperWindow::outer_height() {
  return to_twips(window_.height() + frame_.top() + frame_.bottom());
}

bool QtKeeperWindow::set_outer_width(float twips) {
  // With 4800 twips and 4 pixels of frame on either side, 320 - 8 gives a client width of 312. A
  // size smaller than the frame becomes 0.
  const int client = std::max(0, to_pixels(twips) - frame_.left() - frame_.right());
  // An unchanged size does not reach the keeper, so a resize_step that sets the same width again
  // ends here instead of recursing.
  if (client == window_.width()) return true;
  window_.setFixedWidth(client);
  keeper_.resize_step(*this);
  return true;
}

bool QtKeeperWindow::set_outer_height(float twips) {
  const int client = std::max(0, to_pixels(twips) - frame_.top() - frame_.bottom());
  if (client == window_.height()) return true;
  window_.setFixedHeight(client);
  keeper_.resize_step(*this);
  return true;
}

float QtKeeperWindow::interior_width() { return to_twips(window_.width()); }
float QtKeeperWindow::interior_height() { return to_twips(window_.height()); }

int QtKeeperWindow::count() { return static_cast<int>(controls_.size()); }

float QtKeeperWindow::left(int i) { return control(i) ? to_twips(control(i)->x()) : 0.0f; }
float QtKeeperWindow::top(int i) { return control(i) ? to_twips(control(i)->y()) : 0.0f; }
float QtKeeperWindow::width(int i) { return control(i) ? to_twips(control(i)->width()) : 0.0f; }
float QtKeeperWindow::height(int i) { return control(i) ? to_twips(control(i)->height()) : 0.0f; }

// A widget cannot take a negative size; such an assignment fails.
bool QtKeeperWindow::set_left(int i, float twips) {
  QWidget* w = control(i);
  if (!w) return false;
  w->move(to_pixels(twips), w->y());
  return true;
}

bool QtKeeperWindow::set_top(int i, float twips) {
  QWidget* w = control(i);
  if (!w) return false;
  w->move(w->x(), to_pixels(twips));
  return true;
}

bool QtKeeperWindow::set_width(int i, float twips) {
  QWidget* w = control(i);
  // The test is on the twips, before rounding: -7 would round to 0 pixels but is still refused.
  if (!w || twips < 0.0f) return false;
  w->resize(to_pixels(twips), w->height());
  return true;
}

bool QtKeeperWindow::set_height(int i, float twips) {
  QWidget* w = control(i);
  if (!w || twips < 0.0f) return false;
  w->resize(w->width(), to_pixels(twips));
  return true;
}

std::string QtKeeperWindow::name(int i) {
  return control(i) ? control(i)->objectName().toStdString() : std::string();
}

}  // namespace kirsal::ui
