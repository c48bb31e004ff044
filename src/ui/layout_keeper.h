#pragma once
// Keeps a window's controls at their recorded offsets and margins when the
// window's size changes, and refuses sizes that would squeeze a control to
// nothing or make two controls overlap. Knows windows only through
// KeeperWindow, so it can be driven by a fake in tests.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kirsal::ui {

/// A window as the layout keeper sees it. Every value is in twips.
class KeeperWindow {
 public:
  virtual ~KeeperWindow() = default;

  virtual float screen_width() = 0;
  virtual float screen_height() = 0;

  /// Outer size, frame and caption included; nullopt when it cannot be read.
  virtual std::optional<float> outer_width() = 0;
  virtual std::optional<float> outer_height() = 0;
  /// A change of the outer size runs the keeper's resize step before it
  /// returns, as every size notification does. False when the change failed.
  virtual bool set_outer_width(float twips) = 0;
  virtual bool set_outer_height(float twips) = 0;

  /// The client area, inside the frame and below the caption.
  virtual float interior_width() = 0;
  virtual float interior_height() = 0;

  /// Controls by index, 0 to count() - 1, in the window's own order.
  virtual int count() = 0;
  virtual float left(int i) = 0;
  virtual float top(int i) = 0;
  virtual float width(int i) = 0;
  virtual float height(int i) = 0;
  /// False when the assignment failed.
  virtual bool set_left(int i, float twips) = 0;
  virtual bool set_top(int i, float twips) = 0;
  virtual bool set_width(int i, float twips) = 0;
  virtual bool set_height(int i, float twips) = 0;
  virtual std::string name(int i) = 0;
};

/// The layout state of one window. It outlives the window's openings: the
/// window is passed to every step.
class LayoutKeeper {
 public:
  /// Columns of a row of the layout table.
  enum Column { kLeft = 0, kRightMargin = 1, kTop = 2, kBottomMargin = 3 };
  using Row = std::array<float, 4>;
  /// Two control names that may overlap; an empty first name ends the list.
  using Pair = std::array<std::string, 2>;

  static constexpr int kRows = 101;
  static constexpr int kPairs = 21;

  LayoutKeeper();

  /// The window's load handling: screen-sized window, then the table.
  void load_step(KeeperWindow& window);
  /// The window's resize handling.
  void resize_step(KeeperWindow& window);

  const Row& uklad_kontrolek(int i) const { return uklad_kontrolek_.at(i); }
  float zapamietana_szerokosc() const { return zapamietana_szerokosc_; }
  float zapamietana_wysokosc() const { return zapamietana_wysokosc_; }
  bool przywracanie() const { return przywracanie_; }
  std::array<Pair, kPairs>& dozwolone_pary() { return dozwolone_pary_; }

 private:
  Row& row(int i);
  /// The proposed rectangle of control i for the current interior.
  struct Proposed {
    float left, right, top, bottom;
  };
  Proposed proposed(KeeperWindow& window, int i);
  bool sprawdz_nakladanie(KeeperWindow& window);
  bool allowed_pair(const std::string& a, const std::string& b) const;
  void przywroc_rozmiar(KeeperWindow& window);

  // Grows past kRows for a window with more controls; nothing is dropped.
  std::vector<Row> uklad_kontrolek_;
  float zapamietana_szerokosc_ = 0.0f;
  float zapamietana_wysokosc_ = 0.0f;
  bool przywracanie_ = false;
  std::array<Pair, kPairs> dozwolone_pary_{};
};

}  // namespace kirsal::ui
