#include "graphics/scene_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace twd3 {
namespace {

std::vector<Surface*> ScenePictures(SceneSurfaces& s) {
  return {&s.backgroundSurface, &s.sceneSurface,      &s.screenSurface,
          &s.spriteLayer,       &s.spriteWorkSurface, &s.textLayer};
}

TEST(SceneSurfaces, ANewWindowsPicturesAreBlackInTheMemoryTheClosedWindowsHeld) {
  SceneSurfaces closed;
  closed.CreateAll();
  // A background larger than the window, a drawn scene and a cursor, as a game leaves them.
  closed.backgroundSurface = Surface::Create(800, 600);
  for (Surface* s : ScenePictures(closed)) s->Fill(255, 255, 255);
  closed.cursorPictures[0] = Surface::Create(32, 32);
  std::set<const uint8_t*> held;
  for (Surface* s : ScenePictures(closed)) held.insert(s->pixels.data());
  const uint8_t* larger = closed.backgroundSurface.pixels.data();

  std::vector<std::vector<uint8_t>> memory = closed.ReleaseAll();
  for (Surface* s : ScenePictures(closed)) EXPECT_TRUE(s->Empty());
  EXPECT_TRUE(closed.cursorPictures[0].Empty());
  // Memory of another size is not kept: a picture ends where a freshly made one would.
  EXPECT_EQ(memory.size(), 5u);

  SceneSurfaces next;
  next.CreateAll(std::move(memory));
  int reused = 0;
  for (Surface* s : ScenePictures(next)) {
    EXPECT_EQ(s->width, SceneSurfaces::kWidth);
    EXPECT_EQ(s->height, SceneSurfaces::kHeight);
    ASSERT_EQ(s->pixels.size(), static_cast<size_t>(s->stride) * s->height);
    EXPECT_TRUE(std::all_of(s->pixels.begin(), s->pixels.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_NE(s->pixels.data(), larger);
    reused += static_cast<int>(held.count(s->pixels.data()));
  }
  EXPECT_EQ(reused, 5);

  // Without memory, or with too little, the pictures are made afresh.
  SceneSurfaces fresh;
  std::vector<std::vector<uint8_t>> little(2, std::vector<uint8_t>(16, 7));
  fresh.CreateAll(std::move(little));
  for (Surface* s : ScenePictures(fresh)) {
    ASSERT_EQ(s->pixels.size(), static_cast<size_t>(s->stride) * SceneSurfaces::kHeight);
    EXPECT_TRUE(std::all_of(s->pixels.begin(), s->pixels.end(), [](uint8_t b) { return b == 0; }));
  }
}

}  // namespace
}  // namespace twd3
