#include "text/wait_cursor.h"

#include <algorithm>

#include "app/engine_window.h"
#include "graphics/clipping.h"
#include "graphics/dimming.h"
#include "graphics/engine/screen_composition.h"

namespace twd3 {
namespace {

struct CursorRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The picture's rectangle in the cell at the text position. A cell far off the picture is held
// where the rectangle's edges still fit an int; nothing of it is visible then either.
CursorRect CursorArea(const EngineWindow& w) {
  const Surface& picture = w.surfaces.cursorPictures[w.cursor.cursorKind & 1];
  constexpr int64_t kFar = int64_t{1} << 30;
  const int x = static_cast<int>(std::clamp<int64_t>(w.text.CellX(w.text.textCol), -kFar, kFar));
  const int y = static_cast<int>(std::clamp<int64_t>(w.text.CellY(w.text.textRow), -kFar, kFar));
  return {x, y, x + picture.width, y + picture.height};
}

}  // namespace

void ShowWaitCursor(EngineWindow& w, int kind) {
  if (!w.text.windowDimmed) {
    w.text.windowDimmed = 1;
    DrawTextWindow(w);
  }
  w.cursor.cursorKind = kind & 1;
  w.cursor.cursorDrawn = 1;
  DrawWaitCursor(w);
  w.cursor.cursorBlinking = 1;
  w.host.SetTimer(EngineWindow::kCursorTimer, 500);
}

void StopWaitCursor(EngineWindow& w) {
  EraseWaitCursor(w);
  w.cursor.cursorDrawn = 0;
  w.cursor.cursorBlinking = 0;
  w.host.KillTimer(EngineWindow::kCursorTimer);
}

void DrawWaitCursor(EngineWindow& w) {
  const CursorRect r = CursorArea(w);
  SceneSurfaces& s = w.surfaces;
  KeyedCopy(s.cursorPictures[w.cursor.cursorKind & 1], s.screenSurface, r.left, r.top,
            SpriteKey(s));
  w.PresentRect(r.left, r.top, r.right, r.bottom);
}

void EraseWaitCursor(EngineWindow& w) {
  const CursorRect r = CursorArea(w);
  const TextWindowRect& tw = w.text.textWindow;
  // The picture under the cursor comes back from the scene and the dimming alone.
  CopyWithDimming(w.surfaces.sceneSurface, w.surfaces.screenSurface,
                  Rect{r.left, r.top, r.right, r.bottom},
                  InclusiveRect(tw.left, tw.top, tw.right, tw.bottom));
  w.PresentRect(r.left, r.top, r.right, r.bottom);
}

}  // namespace twd3
