#include "text/message_page.h"

#include "app/engine_window.h"
#include "graphics/engine/screen_composition.h"

namespace twd3 {

bool NewRow(EngineWindow& w) {
  w.text.textRow += 1;
  w.text.textCol = 0;
  if (w.text.textRow >= w.text.textRows) {
    w.ScenarioError(Message("文字がはみ出してしまいました"));
    return false;
  }
  return true;
}

void ClearPage(EngineWindow& w) {
  w.surfaces.textLayer.Fill(1, 1, 1);
  CopySurface(w.surfaces.sceneSurface, w.surfaces.screenSurface);
  if (w.text.windowDimmed) DrawTextWindow(w);
  w.host.RequestRepaint();
  w.text.textCol = 0;
  w.text.textRow = 0;
}

}  // namespace twd3
