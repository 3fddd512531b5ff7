#include "platform/sdl/layout.h"

#include <gtest/gtest.h>

namespace twd3 {
namespace {

struct LayoutCase {
  const char* name;
  int windowW, windowH, bar;
  bool fullScreen, menuShown;
  PixelRect picture, menuBar;
  bool wholeOnly = false;
};

TEST(LayoutTest, PlacesThePictureAndTheBar) {
  const LayoutCase cases[] = {
      {"window with bar", 640, 500, 20, false, true, {0, 20, 640, 480}, {0, 0, 640, 20}},
      {"window without bar", 640, 480, 20, false, false, {0, 0, 640, 480}, {0, 0, 0, 0}},
      {"window twice as large", 1280, 980, 20, false, true, {0, 20, 1280, 960}, {0, 0, 1280, 20}},
      {"wide screen", 1920, 1080, 20, true, false, {240, 0, 1440, 1080}, {0, 0, 0, 0}},
      // In full screen the bar lies over the picture instead of pushing it down.
      {"wide screen with bar", 1920, 1080, 20, true, true, {240, 0, 1440, 1080}, {0, 0, 1920, 20}},
      {"5:4 screen", 1280, 1024, 20, true, false, {0, 32, 1280, 960}, {0, 0, 0, 0}},
      {"4:3 screen", 1024, 768, 20, true, false, {0, 0, 1024, 768}, {0, 0, 0, 0}},
      {"degenerate window", 0, 0, 20, false, true, {0, 1, 1, 1}, {0, 0, 1, 1}},
      // Whole multiples only: the largest that fits, a wider border round it.
      {"wide screen, whole", 1920, 1080, 20, true, false, {320, 60, 1280, 960}, {}, true},
      {"5:4 screen, whole", 1280, 1024, 20, true, false, {0, 32, 1280, 960}, {}, true},
      // Smaller than the picture there is no whole multiple: it is made to fit.
      {"small screen, whole", 600, 400, 20, true, false, {33, 0, 533, 400}, {}, true},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowLayout l =
        ComputeLayout(c.windowW, c.windowH, c.bar, c.fullScreen, c.menuShown, c.wholeOnly);
    EXPECT_EQ(l.picture.x, c.picture.x);
    EXPECT_EQ(l.picture.y, c.picture.y);
    EXPECT_EQ(l.picture.w, c.picture.w);
    EXPECT_EQ(l.picture.h, c.picture.h);
    EXPECT_EQ(l.menuBar.x, c.menuBar.x);
    EXPECT_EQ(l.menuBar.y, c.menuBar.y);
    EXPECT_EQ(l.menuBar.w, c.menuBar.w);
    EXPECT_EQ(l.menuBar.h, c.menuBar.h);
  }
}

TEST(LayoutTest, MapsWindowPointsToClientPointsInsideThePicture) {
  struct MapCase {
    PixelRect picture;
    int wx, wy;
    int cx, cy;
  };
  const MapCase cases[] = {
      {{0, 20, 640, 480}, 0, 20, 0, 0},
      {{0, 20, 640, 480}, 639, 499, 639, 479},
      {{0, 20, 640, 480}, 100, 150, 100, 130},
      {{0, 20, 1280, 960}, 1279, 979, 639, 479},
      {{0, 20, 1280, 960}, 3, 25, 1, 2},
      // Letterbox borders and captured moves outside the window hold to the picture's edges.
      {{240, 0, 1440, 1080}, 0, 540, 0, 240},
      {{240, 0, 1440, 1080}, 1919, 1079, 639, 479},
      {{0, 32, 1280, 960}, 640, 0, 320, 0},
      {{0, 32, 1280, 960}, 640, 31, 320, 0},
      {{0, 20, 640, 480}, -50, -50, 0, 0},
      {{0, 20, 640, 480}, 5000, 5000, 639, 479},
      // Full screen 1024x768: 1.6 window pixels per client pixel.
      {{0, 0, 1024, 768}, 3, 4, 1, 2},
  };
  for (const MapCase& c : cases) {
    ClientPoint p = WindowToClient(c.picture, c.wx, c.wy);
    EXPECT_EQ(p.x, c.cx) << c.wx << "," << c.wy;
    EXPECT_EQ(p.y, c.cy) << c.wx << "," << c.wy;
  }
}

TEST(LayoutTest, AZoomThatDoesNotFitBecomesTheLargestFractionThatDoes) {
  EXPECT_EQ(FittingScale(1280, 1024, 20), 1);
  EXPECT_DOUBLE_EQ(FittingFraction(1280, 1024, 20), 1.97);
  EXPECT_DOUBLE_EQ(FittingFraction(1920, 1080, 20), 2.12);
  EXPECT_DOUBLE_EQ(FittingFraction(800, 600, 20), 1.12);
  EXPECT_DOUBLE_EQ(FittingFraction(640, 480, 20), 1.0);
  EXPECT_DOUBLE_EQ(FittingFraction(9000, 9000, 20), 8.0);
}

}  // namespace
}  // namespace twd3
