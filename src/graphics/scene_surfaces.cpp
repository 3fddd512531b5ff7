#include "graphics/scene_surfaces.h"

#include <utility>

namespace twd3 {

namespace {

// The bytes of a scene picture: rows of 640 pixels of three bytes (a multiple of four already).
constexpr size_t kBytes = size_t{SceneSurfaces::kWidth} * 3 * SceneSurfaces::kHeight;

}  // namespace

void SceneSurfaces::CreateAll(std::vector<std::vector<uint8_t>> memory) {
  for (Surface* s : {&backgroundSurface, &spriteLayer, &spriteWorkSurface, &sceneSurface,
                     &screenSurface, &textLayer}) {
    std::vector<uint8_t> pixels;
    if (!memory.empty()) {
      pixels = std::move(memory.back());
      memory.pop_back();
    }
    *s = Surface::Create(kWidth, kHeight, std::move(pixels));
  }
}

std::vector<std::vector<uint8_t>> SceneSurfaces::ReleaseAll() {
  std::vector<std::vector<uint8_t>> memory;
  for (Surface* s : {&backgroundSurface, &spriteLayer, &spriteWorkSurface, &sceneSurface,
                     &screenSurface, &textLayer}) {
    // Only memory of exactly a scene picture's size, so that the next window's pictures end
    // where fresh ones would (a write past the end is caught as before).
    if (s->pixels.capacity() == kBytes) memory.push_back(std::move(s->pixels));
    s->Release();
  }
  cursorPictures[0].Release();
  cursorPictures[1].Release();
  return memory;
}

}  // namespace twd3
