#pragma once
// The layout keeper's view of a Qt top-level widget and its direct children.

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "ui/layout_keeper.h"

namespace kirsal::ui {

class QtKeeperWindow : public KeeperWindow {
 public:
  /// `frame` is the frame and caption around the client area, in pixels.
  /// The window's outer size is changed by the program only, so each change
  /// notifies the keeper here, synchronously, as the keeper expects.
  QtKeeperWindow(QWidget& window, LayoutKeeper& keeper, QMargins frame);

  float screen_width() override;
  float screen_height() override;
  std::optional<float> outer_width() override;
  std::optional<float> outer_height() override;
  bool set_outer_width(float twips) override;
  bool set_outer_height(float twips) override;
  float interior_width() override;
  float interior_height() override;
  int count() override;
  float left(int i) override;
  float top(int i) override;
  float width(int i) override;
  float height(int i) override;
  bool set_left(int i, float twips) override;
  bool set_top(int i, float twips) override;
  bool set_width(int i, float twips) override;
  bool set_height(int i, float twips) override;
  std::string name(int i) override;

 private:
  QRect screen_rect() const;
  QWidget* control(int i) const;

  QWidget& window_;
  LayoutKeeper& keeper_;
  QMargins frame_;
  QList<QPointer<QWidget>> controls_;
};

}  // namespace kirsal::ui
