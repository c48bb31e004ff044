/*
 * Records where each control sits relative to the edges of the window's interior, then replays
 * those distances when the window is resized. load_step fills the table and the remembered outer
 * size, and has to run before the table means anything to resize_step. resize_step works out the
 * new rectangles first and changes controls after they pass the size and overlap checks; otherwise
 * it puts the remembered outer size back. A flag shared by these steps keeps that restoring from
 * starting a new round of checks.
 */
#include "ui/layout_keeper.h"

#include <utility>

#include "platform/text.h"

namespace kirsal::ui {

// Every difference goes through a float variable, so it is rounded to 32
// bits before it is stored, compared or applied, whatever the compiler's
// intermediate precision.

LayoutKeeper::LayoutKeeper() : uklad_kontrolek_(kRows, Row{0.0f, 0.0f, 0.0f, 0.0f}) {}

// Growing the table can move its rows, so a reference from an earlier call must not be used after
// a call with a larger index. The index must not be negative: the cast would turn it into a huge
// size.
LayoutKeeper::Row& LayoutKeeper::row(int i) {
  if (static_cast<std::size_t>(i) >= uklad_kontrolek_.size()) {
    uklad_kontrolek_.resize(static_cast<std::size_t>(i) + 1, Row{0.0f, 0.0f, 0.0f, 0.0f});
  }
  return uklad_kontrolek_[static_cast<std::size_t>(i)];
}

void LayoutKeeper::load_step(KeeperWindow& window) {
  // Each of these runs the resize step on the table as it stands now.
  window.set_outer_width(window.screen_width());
  window.set_outer_height(window.screen_height());

  // A size that cannot be read leaves the remembered value as it was.
  if (auto w = window.outer_width()) zapamietana_szerokosc_ = *w;
  if (auto h = window.outer_height()) zapamietana_wysokosc_ = *h;
  przywracanie_ = false;

  const int count = window.count();
  for (int i = 0; i < count; ++i) {
    const float w = window.interior_width();
    const float h = window.interior_height();
    Row& r = row(i);
    r[kLeft] = window.left(i);
    const float right_space = w - r[kLeft];
    // With an interior 6000 wide, a control at 500 that is 2000 wide gets the margin 6000 - 500 -
    // 2000 = 3500. At 7000 the resize step gives it the width 7000 - 500 - 3500 = 3000.
    r[kRightMargin] = right_space - window.width(i);
    r[kTop] = window.top(i);
    const float bottom_space = h - r[kTop];
    r[kBottomMargin] = bottom_space - window.height(i);
  }
}

LayoutKeeper::Proposed LayoutKeeper::proposed(KeeperWindow& window, int i) {
  const Row& r = row(i);
  const float w = window.interior_width();
  const float right = w - r[kRightMargin];
  const float h = window.interior_height();
  const float bottom = h - r[kBottomMargin];
  return {r[kLeft], right, r[kTop], bottom};
}

void LayoutKeeper::resize_step(KeeperWindow& window) {
  if (przywracanie_) return;

  const int count = window.count();
  bool odmowa = false;

  for (int i = 0; i < count; ++i) {
    const Row& r = row(i);
    const float w = window.interior_width();
    const float w_less_left = w - r[kLeft];
    const float proposed_width = w_less_left - r[kRightMargin];
    const float h = window.interior_height();
    const float h_less_top = h - r[kTop];
    const float proposed_height = h_less_top - r[kBottomMargin];
    // Written as a negated "greater than" so that a NaN is refused along with zero and negative
    // sizes.
    if (!(proposed_width > 0.0f) || !(proposed_height > 0.0f)) {
      odmowa = true;
      break;
    }
  }

  if (!odmowa && count - 1 > 0) odmowa = sprawdz_nakladanie(window);

  if (odmowa) {
    // Has to be set before the size is put back, because that change runs this same step again.
    przywracanie_ = true;
    przywroc_rozmiar(window);
    return;
  }

  for (int i = 0; i < count; ++i) {
    const Row r = row(i);
    // Each assignment stands alone: one that fails does not stop the next.
    window.set_left(i, r[kLeft]);
    const float w = window.interior_width();
    const float w_less_left = w - r[kLeft];
    window.set_width(i, w_less_left - r[kRightMargin]);
    window.set_top(i, r[kTop]);
    const float h = window.interior_height();
    const float h_less_top = h - r[kTop];
    window.set_height(i, h_less_top - r[kBottomMargin]);
  }

  const auto w = window.outer_width();
  if (!w) return;
  zapamietana_szerokosc_ = *w;
  const auto h = window.outer_height();
  if (!h) return;
  zapamietana_wysokosc_ = *h;
}

// True when two proposed rectangles overlap (touching counts) and the pair
// is not allowed.
bool LayoutKeeper::sprawdz_nakladanie(KeeperWindow& window) {
  const int count = window.count();
  for (int i = 0; i <= count - 2; ++i) {
    for (int j = i + 1; j <= count - 1; ++j) {
      int rozlaczne_osie = 0;

      Proposed a = proposed(window, i);
      Proposed b = proposed(window, j);
      if (a.right < a.left) std::swap(a.left, a.right);
      if (b.right < b.left) std::swap(b.left, b.right);
      // Two rectangles are apart when a gap separates them on at least one axis. The strict
      // comparison leaves edges at 1000 and 1000 without a gap.
      if (b.left > a.right || a.left > b.right) ++rozlaczne_osie;

      a = proposed(window, i);
      b = proposed(window, j);
      if (a.bottom < a.top) std::swap(a.top, a.bottom);
      if (b.bottom < b.top) std::swap(b.top, b.bottom);
      if (b.top > a.bottom || a.top > b.bottom) ++rozlaczne_osie;

      if (rozlaczne_osie == 0 && allowed_pair(window.name(i), window.name(j))) {
        rozlaczne_osie = 1;
      }
      if (rozlaczne_osie == 0) return true;
    }
  }
  return false;
}

// A pair matches in either order and without regard to letter case.
bool LayoutKeeper::allowed_pair(const std::string& a, const std::string& b) const {
  for (const Pair& pair : dozwolone_pary_) {
    if (pair[0].empty()) return false;
    if (fold_case(pair[0]) == fold_case(a) && fold_case(pair[1]) == fold_case(b)) return true;
    if (fold_case(pair[1]) == fold_case(a) && fold_case(pair[0]) == fold_case(b)) return true;
  }
  return false;
}

void LayoutKeeper::przywroc_rozmiar(KeeperWindow& window) {
  // The nested resize steps return at once: przywracanie is set.
  if (window.set_outer_width(zapamietana_szerokosc_)) {
    window.set_outer_height(zapamietana_wysokosc_);
  }
  przywracanie_ = false;
}

}  // namespace kirsal::ui
