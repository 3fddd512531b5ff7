/*
 * Loads a scenario's picture into a surface, using the archive and plugin settings held by the
 * window, and shows a message box when a needed library is unavailable.
 */
#include "graphics/engine/picture_loading.h"

#include "app/engine_window.h"
#include "graphics/plugin_table.h"

namespace twd3 {

void LoadPicture(EngineWindow& w, const std::string& name, Surface& into) {
  into.Release();
  ArchiveSettings archive;
  archive.archiveDllName = w.config.archiveDllName;
  archive.archiveFileName = w.pictures.archiveFileName;
  archive.archiveMode = w.pictures.archiveMode != 0;
  switch (into.LoadPicture(w.host.Folder(), name, w.config.plugins, archive)) {
    case LoadResult::kLoaded:
    // Finding nothing to load is silent; the surface was already released above.
    case LoadResult::kNothing:
      break;
    case LoadResult::kArchiveHandlerUnavailable:
      w.ShowBox(Message("アーカイブ展開ＤＬＬがロードできません"));
      break;
    case LoadResult::kPluginUnavailable:
      w.ShowBox(Message("ＳＰＩがロードできません"));
      break;
  }
}

}  // namespace twd3
