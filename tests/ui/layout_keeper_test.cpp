// The layout keeper against a window made of plain numbers.

#include "ui/layout_keeper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kirsal::ui {
namespace {

// A control's place in twips, the unit of the whole test. width_fails stands last with a default,
// so the five-value braces used below leave it off and a test switches it on by hand.
struct FakeControl {
  float left, top, width, height;
  std::string name;
  bool width_fails = false;
};

// A window whose outer size is its interior plus a fixed frame. A change of
// the outer size runs the keeper's resize step at once, like the toolkit.
class FakeWindow : public KeeperWindow {
 public:
  // Building the window runs no resize step; the keeper first hears of it through load_step or a
  // size change. The keeper is held by reference, so it has to be declared before the window and
  // outlive it.
  FakeWindow(LayoutKeeper& keeper, float outer_w, float outer_h, std::vector<FakeControl> controls)
      : controls(std::move(controls)), keeper_(keeper), outer_w_(outer_w), outer_h_(outer_h) {}

  float screen_w = 19200.0f;  // 1280 by 720 pixels
  float screen_h = 10800.0f;
  // The interior is the outer size less this frame: a window of 19200 by 10800 has 19110 by 10425
  // inside, the numbers most margins below are worked out from.
  float frame_w = 90.0f;
  float frame_h = 375.0f;
  std::vector<FakeControl> controls;

  bool width_set_fails = false;
  bool height_read_fails = false;
  int resize_runs = 0;
  // Counts attempts, the failed ones included, so 0 proves that the keeper touched no control at
  // all, not merely that the values came out the same.
  int control_assignments = 0;
  std::vector<std::pair<float, float>> sizes;  // outer size after every change

  float screen_width() override { return screen_w; }
  float screen_height() override { return screen_h; }
  std::optional<float> outer_width() override { return outer_w_; }
  std::optional<float> outer_height() override {
    if (height_read_fails) return std::nullopt;
    return outer_h_;
  }
  // The failure switch is looked at before the comparison, so a failing width fails even when the
  // value is the current one. Setting the current width succeeds without a resize step; this is
  // why a window opened at the screen size records its controls with no step run.
  bool set_outer_width(float v) override {
    if (width_set_fails) return false;
    if (v == outer_w_) return true;
    outer_w_ = v;
    changed();
    return true;
  }
  bool set_outer_height(float v) override {
    if (v == outer_h_) return true;
    outer_h_ = v;
    changed();
    return true;
  }
  float interior_width() override { return outer_w_ - frame_w; }
  float interior_height() override { return outer_h_ - frame_h; }
  int count() override { return static_cast<int>(controls.size()); }
  // at() throws for an index outside the list, so a keeper that counted wrongly would end the test
  // with an exception instead of reading stray memory.
  float left(int i) override { return controls.at(i).left; }
  float top(int i) override { return controls.at(i).top; }
  float width(int i) override { return controls.at(i).width; }
  float height(int i) override { return controls.at(i).height; }
  bool set_left(int i, float v) override { return assign(controls.at(i).left, v, false); }
  bool set_top(int i, float v) override { return assign(controls.at(i).top, v, false); }
  bool set_width(int i, float v) override {
    return assign(controls.at(i).width, v, controls.at(i).width_fails);
  }
  bool set_height(int i, float v) override { return assign(controls.at(i).height, v, false); }
  std::string name(int i) override { return controls.at(i).name; }

  /// A size change made by the user or the system, outside the keeper.
  void resize_interior(float w, float h) {
    // Both sizes are changed before the one resize step, as when a corner is dragged. The two
    // setters above would give two steps, the first with the new width and the old height.
    outer_w_ = w + frame_w;
    outer_h_ = h + frame_h;
    changed();
  }
  float outer_w() const { return outer_w_; }
  float outer_h() const { return outer_h_; }

 private:
  // The size is noted before the keeper runs. When the keeper answers by setting the size back,
  // changed() is entered again from inside resize_step, and the nested sizes land after the one
  // that caused them.
  void changed() {
    sizes.emplace_back(outer_w_, outer_h_);
    ++resize_runs;
    keeper_.resize_step(*this);
  }
  // A failing assignment is counted but leaves the field as it was.
  bool assign(float& field, float v, bool fails) {
    ++control_assignments;
    if (fails) return false;
    field = v;
    return true;
  }

  LayoutKeeper& keeper_;
  float outer_w_, outer_h_;
};

// The help window as designed: interior 7905 by 4905, one text box.
FakeWindow help_window(LayoutKeeper& keeper) {
  // The outer size comes to 7995 by 5280, smaller than the screen both ways, so the load step has
  // to change the width and the height.
  return FakeWindow(keeper, 7905.0f + 90.0f, 4905.0f + 375.0f,
                    {{120.0f, 120.0f, 7695.0f, 4215.0f, "Text1"}});
}

// A window already as large as the screen: its opening changes no size, so
// the load step records the controls where they stand.
FakeWindow screen_sized(LayoutKeeper& keeper, std::vector<FakeControl> controls) {
  // These two numbers have to equal the default screen_w and screen_h; otherwise the load step
  // would resize the window and move the controls before it recorded them.
  return FakeWindow(keeper, 19200.0f, 10800.0f, std::move(controls));
}

// A row holds left, right margin, top, bottom margin, in that order: both horizontal values come
// first. The comparison is exact, with no tolerance for rounding.
void expect_row(const LayoutKeeper& keeper, int i, float l, float r, float t, float b) {
  const auto& row = keeper.uklad_kontrolek(i);
  EXPECT_EQ(row[0], l) << "row " << i;
  EXPECT_EQ(row[1], r) << "row " << i;
  EXPECT_EQ(row[2], t) << "row " << i;
  EXPECT_EQ(row[3], b) << "row " << i;
}

// With an all-zero row a control gets left 0, top 0 and no margins, so it takes the whole
// interior, 19110 by 10425. Recording it there gives zeros again: 19110 - 0 - 19110 = 0. The
// designed place of the text box plays no part.
TEST(LayoutKeeperLoad, FirstOpeningFillsTheScreenAndTheInterior) {
  LayoutKeeper keeper;
  FakeWindow window = help_window(keeper);
  keeper.load_step(window);

  // Width then height, each running one resize step on the all-zero table.
  EXPECT_EQ(window.resize_runs, 2);
  EXPECT_EQ(window.outer_w(), 19200.0f);
  EXPECT_EQ(window.outer_h(), 10800.0f);
  const FakeControl& text = window.controls[0];
  EXPECT_EQ(text.left, 0.0f);
  EXPECT_EQ(text.top, 0.0f);
  EXPECT_EQ(text.width, 19200.0f - 90.0f);
  EXPECT_EQ(text.height, 10800.0f - 375.0f);
  expect_row(keeper, 0, 0, 0, 0, 0);
  EXPECT_EQ(keeper.zapamietana_szerokosc(), 19200.0f);
  EXPECT_EQ(keeper.zapamietana_wysokosc(), 10800.0f);
  EXPECT_FALSE(keeper.przywracanie());
}

// The keeper outlives each window, so the second and third openings start from the row the one
// before left. That row is all zeros, which makes the result repeat.
TEST(LayoutKeeperLoad, EveryLaterOpeningGivesTheSamePlacement) {
  LayoutKeeper keeper;
  for (int opening = 0; opening < 3; ++opening) {
    FakeWindow window = help_window(keeper);  // a fresh window, the state kept
    keeper.load_step(window);
    EXPECT_EQ(window.controls[0].left, 0.0f);
    EXPECT_EQ(window.controls[0].width, 19200.0f - 90.0f);
    EXPECT_EQ(window.controls[0].height, 10800.0f - 375.0f);
    expect_row(keeper, 0, 0, 0, 0, 0);
  }
}

// A margin is the interior less the offset less the size, and it isn't cut off at zero: 19110 -
// 18000 - 2000 = -890 across and 10425 - 300 - 11000 = -875 down.
TEST(LayoutKeeperLoad, RecordsOffsetsAndMarginsNegativeOnesIncluded) {
  LayoutKeeper keeper;
  // Interior 19110 by 10425; the second control reaches beyond it.
  FakeWindow window = screen_sized(
      keeper, {{100.0f, 200.0f, 1000.0f, 500.0f, "A"}, {18000.0f, 300.0f, 2000.0f, 11000.0f, "B"}});
  keeper.load_step(window);
  EXPECT_EQ(window.resize_runs, 0);
  expect_row(keeper, 0, 100.0f, 19110.0f - 100.0f - 1000.0f, 200.0f, 10425.0f - 200.0f - 500.0f);
  expect_row(keeper, 1, 18000.0f, -890.0f, 300.0f, -875.0f);
}

// Interior 19110 by 10425 at load.
std::vector<FakeControl> two_apart() {
  // Margins recorded from these places: Text1 has 9010 at the right and 5225 at the bottom, Text2
  // has 1110 and 1125. The gap between them is 12000 - 10100 = 1900 wide at load.
  return {{100.0f, 200.0f, 10000.0f, 5000.0f, "Text1"},
          {12000.0f, 300.0f, 6000.0f, 9000.0f, "Text2"}};
}

// The three sizes are smaller than, equal to and larger than the one at load. At 15000 wide, Text1
// shrinks to 15000 - 100 - 9010 = 5890 and Text2 to 1890. The largest, 21000, stays just under
// 21010, where the two would meet.
TEST(LayoutKeeperResize, KeepsEveryMarginAtAnAcceptedSize) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, two_apart());
  keeper.load_step(window);

  for (const auto& [w, h] :
       {std::pair{15000.0f, 9000.0f}, {19110.0f, 10425.0f}, {21000.0f, 12000.0f}}) {
    window.resize_interior(w, h);
    const FakeControl& a = window.controls[0];
    const FakeControl& b = window.controls[1];
    EXPECT_EQ(a.left, 100.0f);
    EXPECT_EQ(a.top, 200.0f);
    EXPECT_EQ(w - a.left - a.width, 9010.0f) << w;
    EXPECT_EQ(h - a.top - a.height, 5225.0f) << h;
    EXPECT_EQ(b.left, 12000.0f);
    EXPECT_EQ(w - b.left - b.width, 1110.0f) << w;
    EXPECT_EQ(h - b.top - b.height, 1125.0f) << h;
    EXPECT_EQ(keeper.zapamietana_szerokosc(), w + window.frame_w);
    EXPECT_EQ(keeper.zapamietana_wysokosc(), h + window.frame_h);
  }
}

TEST(LayoutKeeperResize, MarginsAreKeptAtSinglePrecision) {
  // Values whose differences round differently in float and in double.
  const float interior = 16777.3f;
  const float left = 0.1f;
  const float width = 9999.7f;
  LayoutKeeper keeper;
  FakeWindow window(keeper, interior + 90.0f, 10800.0f, {{left, 0.0f, width, 100.0f, "Text1"}});
  // The screen is made as wide as the window, so the load step changes nothing and records the
  // margin from exactly these values.
  window.screen_w = interior + 90.0f;
  keeper.load_step(window);

  // Read back from the window, because adding the frame and taking it off again in float can give
  // a slightly different number. Each difference below goes through a float variable, so it is
  // rounded at each step in the order the keeper is expected to use.
  const float interior_f = window.interior_width();
  const float space = interior_f - left;
  const float margin = space - width;
  // Guards the premise: if float and double gave the same margin for these values, the comparisons
  // after it couldn't tell which precision the keeper uses.
  ASSERT_NE(
      static_cast<double>(margin),
      static_cast<double>(interior_f) - static_cast<double>(left) - static_cast<double>(width));
  EXPECT_EQ(keeper.uklad_kontrolek(0)[1], margin);

  const float new_interior = 12345.67f;
  window.resize_interior(new_interior, 10800.0f - 375.0f);
  const float new_space = window.interior_width() - left;
  const float new_width = new_space - margin;
  EXPECT_EQ(window.controls[0].width, new_width);
}

// The sizes are of the interior. The control's margins take 3000 off the width and 2000 off the
// height, and what is left decides the case.
struct RefusalCase {
  const char* what;
  float interior_w, interior_h;
};

// Test names, not bytes, in the test list.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class LayoutKeeperSizeTest : public ::testing::TestWithParam<RefusalCase> {};

// One control: left 1000, right margin 2000, top 500, bottom margin 1500.
TEST_P(LayoutKeeperSizeTest, RefusesAWidthOrHeightOfZeroOrLess) {
  const RefusalCase& c = GetParam();
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.resize_interior(c.interior_w, c.interior_h);

  // Back at the screen size, nothing moved, nothing remembered anew.
  EXPECT_EQ(window.outer_w(), 19200.0f);
  EXPECT_EQ(window.outer_h(), 10800.0f);
  const FakeControl& text = window.controls[0];
  EXPECT_EQ(text.left, 1000.0f);
  EXPECT_EQ(text.top, 500.0f);
  EXPECT_EQ(text.width, 16110.0f);
  EXPECT_EQ(text.height, 8425.0f);
  EXPECT_EQ(keeper.zapamietana_szerokosc(), 19200.0f);
  EXPECT_EQ(keeper.zapamietana_wysokosc(), 10800.0f);
  EXPECT_FALSE(keeper.przywracanie());
  // The sizes are judged before the first assignment, and the steps run while the window is put
  // back assign nothing either.
  EXPECT_EQ(window.control_assignments, 0);
}

// What each case leaves for the control: 3000 - 3000 = 0 wide; 2000 - 2000 = 0 high; 2000 - 3000 =
// -1000 wide; and 100 by 100 gives -2900 and -1900. One bad dimension is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(SingleControl, LayoutKeeperSizeTest,
                         ::testing::Values(RefusalCase{"width exactly 0", 3000.0f, 5000.0f},
                                           RefusalCase{"height exactly 0", 5000.0f, 2000.0f},
                                           RefusalCase{"width below 0", 2000.0f, 5000.0f},
                                           RefusalCase{"both below 0", 100.0f, 100.0f}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // A parameter name in the test list may hold only letters, digits and
                           // underscores.
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

// The other side of the zero limit: 3000.5 - 3000 leaves a width of 0.5 and 2000.25 - 2000 a
// height of 0.25. Both are exact in float, so the comparison can be exact too.
TEST(LayoutKeeperResize, AcceptsAnyPositiveSizeForASingleControl) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.resize_interior(3000.5f, 2000.25f);
  EXPECT_EQ(window.controls[0].width, 0.5f);
  EXPECT_EQ(window.controls[0].height, 0.25f);
  EXPECT_EQ(keeper.zapamietana_szerokosc(), 3000.5f + 90.0f);
}

TEST(LayoutKeeperResize, RestoreRunsNestedResizeStepsThatDoNothing) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.resize_interior(100.0f, 100.0f);
  // The refused change, then width and height put back.
  ASSERT_EQ(window.sizes.size(), 3u);
  EXPECT_EQ(window.sizes[1], std::make_pair(19200.0f, 100.0f + 375.0f));
  EXPECT_EQ(window.sizes[2], std::make_pair(19200.0f, 10800.0f));
  EXPECT_EQ(window.control_assignments, 0);
}

// The width is restored first. When that fails the height isn't tried, so the refused size is the
// only one noted, and the restoring flag still has to be cleared.
TEST(LayoutKeeperResize, FailedRestoreOfTheWidthSkipsTheHeightAndEndsRestoring) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.width_set_fails = true;
  window.resize_interior(100.0f, 100.0f);
  EXPECT_EQ(window.sizes.size(), 1u);
  EXPECT_FALSE(keeper.przywracanie());
  // The next size is judged again, not swallowed by a stuck flag.
  window.width_set_fails = false;
  window.resize_interior(18000.0f, 10000.0f);
  EXPECT_EQ(window.controls[0].width, 18000.0f - 1000.0f - 2000.0f);
}

TEST(LayoutKeeperResize, AFailedAssignmentIsSkippedAndTheNextOnesMade) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.controls[0].width_fails = true;
  window.resize_interior(18000.0f, 10000.0f);
  EXPECT_EQ(window.controls[0].width, 16110.0f);
  EXPECT_EQ(window.controls[0].top, 500.0f);
  EXPECT_EQ(window.controls[0].height, 10000.0f - 500.0f - 1500.0f);
  // Left, top, width and height were each tried once. The failed width doesn't stop the height,
  // which becomes 10000 - 500 - 1500 = 8000.
  EXPECT_EQ(window.control_assignments, 4);
}

// The controls are placed from the interior, which can still be read, so they follow the new size.
// Just the remembered height stays at 10800, while the remembered width moves on to 18090.
TEST(LayoutKeeperResize, AnUnreadableOuterHeightLeavesTheRememberedHeight) {
  LayoutKeeper keeper;
  FakeWindow window = screen_sized(keeper, {{1000.0f, 500.0f, 16110.0f, 8425.0f, "Text1"}});
  keeper.load_step(window);
  window.height_read_fails = true;
  window.resize_interior(18000.0f, 10000.0f);
  EXPECT_EQ(window.controls[0].height, 10000.0f - 500.0f - 1500.0f);
  EXPECT_EQ(keeper.zapamietana_szerokosc(), 18000.0f + 90.0f);
  EXPECT_EQ(keeper.zapamietana_wysokosc(), 10800.0f);
}

// A case gives the interior size asked for, the pairs put into the table and whether the size is
// kept.
struct OverlapCase {
  const char* what;
  float interior_w, interior_h;
  std::vector<LayoutKeeper::Pair> pairs;
  bool accepted;
};

// Test names, not bytes, in the test list.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.what; }

class LayoutKeeperOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// Text1 ends 9010 before the right edge, Text2 starts at 12000: they meet
// at an interior width of 21010 and overlap beyond it.
TEST_P(LayoutKeeperOverlapTest, RefusesOverlapsUnlessThePairIsAllowed) {
  const OverlapCase& c = GetParam();
  LayoutKeeper keeper;
  // The pairs go in from row 0 up, before the load step. The lookup stops at an empty row, so
  // their order and any gap between them matter.
  for (std::size_t k = 0; k < c.pairs.size(); ++k) keeper.dozwolone_pary()[k] = c.pairs[k];
  FakeWindow window = screen_sized(keeper, two_apart());
  keeper.load_step(window);
  window.resize_interior(c.interior_w, c.interior_h);

  if (c.accepted) {
    EXPECT_EQ(window.outer_w(), c.interior_w + window.frame_w);
    EXPECT_EQ(window.controls[0].width, c.interior_w - 100.0f - 9010.0f);
    EXPECT_EQ(window.controls[1].width, c.interior_w - 12000.0f - 1110.0f);
  } else {
    EXPECT_EQ(window.outer_w(), 19200.0f);
    EXPECT_EQ(window.outer_h(), 10800.0f);
    EXPECT_EQ(window.controls[0].width, 10000.0f);
    EXPECT_EQ(window.controls[1].width, 6000.0f);
    EXPECT_EQ(window.control_assignments, 0);
  }
  EXPECT_FALSE(keeper.przywracanie());
}

// Text1's right edge is the interior width less 9010. At 21009 it is 11999, short of Text2 at
// 12000; at 21010 it is 12000 and touching counts as overlapping; at 25000 it is 15990, well
// inside Text2.
INSTANTIATE_TEST_SUITE_P(
    TwoControls, LayoutKeeperOverlapTest,
    ::testing::Values(
        OverlapCase{"apart", 21009.0f, 10425.0f, {}, true},
        OverlapCase{"touching edges", 21010.0f, 10425.0f, {}, false},
        OverlapCase{"overlapping", 25000.0f, 10425.0f, {}, false},
        OverlapCase{"touching allowed", 21010.0f, 10425.0f, {{"Text1", "Text2"}}, true},
        OverlapCase{
            "allowed in reverse order, other case", 25000.0f, 10425.0f, {{"TEXT2", "text1"}}, true},
        OverlapCase{"allowed after another pair",
                    25000.0f,
                    10425.0f,
                    {{"Text1", "Text3"}, {"tExT1", "Text2"}},
                    true},
        OverlapCase{"lookup ends at the first empty row",
                    25000.0f,
                    10425.0f,
                    {{"Text1", "Text3"}, {"", "Text2"}, {"Text1", "Text2"}},
                    false},
        OverlapCase{"pair of other names", 25000.0f, 10425.0f, {{"Text1", "Text1"}}, false}),
    [](const auto& info) {
      std::string name = info.param.what;
      // The case names hold commas as well as spaces, and neither is allowed in a test name.
      for (char& ch : name) {
        if (ch == ' ' || ch == ',') ch = '_';
      }
      return name;
    });

TEST(LayoutKeeperOverlap, ControlsApartOnOneAxisOnlyDoNotOverlap) {
  // Side by side horizontally but one below the other: apart vertically.
  LayoutKeeper keeper;
  // Across, the two share the stretch from 5000 to 9990 at the new width. Down, A ends at 675 and
  // B starts at 1200, so the gap on that axis alone keeps them apart.
  FakeWindow window = screen_sized(keeper, {{100.0f, 100.0f, 10000.0f, 1000.0f, "A"},
                                            {5000.0f, 1200.0f, 10000.0f, 1000.0f, "B"}});
  keeper.load_step(window);
  window.resize_interior(19000.0f, 10000.0f);
  EXPECT_EQ(window.outer_w(), 19000.0f + 90.0f);
}

TEST(LayoutKeeperOverlap, TouchingAlongAHorizontalEdgeIsAnOverlap) {
  // B's top is 1 below A's bottom at load; 1 twip more height makes them meet.
  LayoutKeeper keeper;
  // A's bottom margin is 10425 - 100 - 1000 = 9325. At a height of 10426 A ends at 1101, exactly
  // B's top, and the size is refused; at 10425.5 it ends at 1100.5 and the size is kept.
  FakeWindow window = screen_sized(keeper, {{100.0f, 100.0f, 10000.0f, 1000.0f, "A"},
                                            {5000.0f, 1101.0f, 10000.0f, 1000.0f, "B"}});
  keeper.load_step(window);
  window.resize_interior(19110.0f, 10426.0f);
  EXPECT_EQ(window.outer_h(), 10800.0f);
  window.resize_interior(19110.0f, 10425.5f);
  EXPECT_EQ(window.outer_h(), 10425.5f + 375.0f);
}

}  // namespace
}  // namespace kirsal::ui
