#include "engine/pictures.h"

#include <algorithm>

#include "engine/engine.h"
#include "graphics/blit.h"
#include "graphics/plugin_table.h"

namespace twd3 {

void LoadPicture(Engine& e, const std::string& name, Surface& into) {
  into.Release();
  ArchiveSettings archive;
  archive.archiveDllName = e.config.archiveDllName;
  archive.archiveFileName = e.pictures.archiveFileName;
  archive.archiveMode = e.pictures.archiveMode != 0;
  switch (into.LoadPicture(e.folder, name, e.config.plugins, archive)) {
    case LoadResult::kLoaded:
    case LoadResult::kNothing:
      break;
    case LoadResult::kArchiveHandlerUnavailable:
      e.ShowBox(Message("アーカイブ展開ＤＬＬがロードできません"));
      break;
    case LoadResult::kPluginUnavailable:
      e.ShowBox(Message("ＳＰＩがロードできません"));
      break;
  }
}

bool PutSprite(Engine& e, const SpriteSlot& slot, const std::string& file) {
  SceneSurfaces& s = e.surfaces;
  FillRect(s.spriteWorkSurface, Rect{0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight},
           static_cast<uint8_t>(s.transparentRed), static_cast<uint8_t>(s.transparentGreen),
           static_cast<uint8_t>(s.transparentBlue));
  Surface picture;
  LoadPicture(e, file, picture);
  // 64-bit sizes: the rectangle comes from the scenario.
  const int64_t width = static_cast<int64_t>(slot.right) - slot.left + 1;
  const int64_t height = static_cast<int64_t>(slot.bottom) - slot.top + 1;
  if (width > 0 && height > 0) {
    DrawTo(picture, s.spriteWorkSurface, 0, 0, static_cast<int>(std::min<int64_t>(width, 640)),
           static_cast<int>(std::min<int64_t>(height, 480)));
  }
  KeyedCopyRect(s.spriteWorkSurface, s.spriteLayer, slot.left, slot.top, slot.right, slot.bottom,
                SpriteKey(s));
  return !picture.Empty();
}

void ClearSpriteLayer(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  // A channel outside 0…255 fills with its low eight bits.
  FillRect(s.spriteLayer, Rect{0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight},
           static_cast<uint8_t>(s.transparentRed), static_cast<uint8_t>(s.transparentGreen),
           static_cast<uint8_t>(s.transparentBlue));
  for (SpriteSlot& slot : e.pictures.sprites) slot.file.clear();
}

}  // namespace twd3
