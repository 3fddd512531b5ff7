#include "text/message_page.h"

#include <algorithm>
#include <cstdint>

#include "app/engine_window.h"
#include "graphics/blit.h"
#include "graphics/engine/screen_composition.h"

namespace twd3 {

bool NextRowFits(TextState& t) {
  // LOCATE may have put the row at the end of the int range.
  const int64_t next = int64_t{t.textRow} + 1;
  t.textRow = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
  return next < t.textRows;
}

bool NewRow(EngineWindow& w) {
  w.text.textCol = 0;
  if (!NextRowFits(w.text)) {
    w.ScenarioError(Message("文字がはみ出してしまいました"));
    return false;
  }
  return true;
}

void ClearPage(EngineWindow& w) {
  w.surfaces.textLayer.Fill(1, 1, 1);
  CopyAll(w.surfaces.sceneSurface, w.surfaces.screenSurface);
  if (w.text.windowDimmed) DrawTextWindow(w);
  w.host.RequestRepaint();
  w.text.textCol = 0;
  w.text.textRow = 0;
}

}  // namespace twd3
