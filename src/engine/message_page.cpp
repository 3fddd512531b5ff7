#include "engine/message_page.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "engine/screen.h"
#include "graphics/blit.h"

namespace twd3 {

bool NewRow(Engine& e) {
  e.text.textCol = 0;
  if (!NextRowFits(e.text)) {
    e.ScenarioError(Message("文字がはみ出してしまいました"));
    return false;
  }
  return true;
}

void ClearPage(Engine& e) {
  FinishBacklogPage(e.backlog);
  e.surfaces.textLayer.Fill(1, 1, 1);
  CopyAll(e.surfaces.sceneSurface, e.surfaces.screenSurface);
  if (e.text.windowDimmed) ShowTextWindow(e);
  e.window.RequestRepaint();
  e.text.textCol = 0;
  e.text.textRow = 0;
}

}  // namespace twd3
