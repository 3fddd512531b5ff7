#include "engine/wait_cursor.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/screen.h"
#include "graphics/clipping.h"
#include "graphics/dimming.h"
#include "text/latin_layout.h"

namespace twd3 {
namespace {

struct CursorRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The picture's rectangle in the cell at the text position. A cell far off the picture is held
// where the rectangle's edges still fit an int; nothing of it is visible then either.
CursorRect CursorArea(const Engine& e) {
  const Surface& picture = e.surfaces.cursorPictures[e.cursor.cursorKind & 1];
  constexpr int64_t kFar = int64_t{1} << 30;
  // After Latin text the cursor stands at the pen, not at the next whole cell.
  const TextState& t = e.text;
  const int64_t cellX = t.latinPen.StandsAt(t.textCol, t.textRow) ? LatinPenCorner(t, t.latinPen.x)
                                                                  : t.CellX(t.textCol);
  const int x = static_cast<int>(std::clamp<int64_t>(cellX, -kFar, kFar));
  const int y = static_cast<int>(std::clamp<int64_t>(e.text.CellY(e.text.textRow), -kFar, kFar));
  return {x, y, x + picture.width, y + picture.height};
}

}  // namespace

void ShowWaitCursor(Engine& e, int kind) {
  if (!e.text.windowDimmed) {
    e.text.windowDimmed = 1;
    ShowTextWindow(e);
  }
  e.cursor.cursorKind = kind & 1;
  e.cursor.cursorDrawn = 1;
  DrawWaitCursor(e);
  e.cursor.cursorBlinking = 1;
  e.clock.SetTimer(Engine::kCursorTimer, 500);
}

void StopWaitCursor(Engine& e) {
  EraseWaitCursor(e);
  e.cursor.cursorDrawn = 0;
  e.cursor.cursorBlinking = 0;
  e.clock.KillTimer(Engine::kCursorTimer);
}

void DrawWaitCursor(Engine& e) {
  const CursorRect r = CursorArea(e);
  SceneSurfaces& s = e.surfaces;
  KeyedCopy(s.cursorPictures[e.cursor.cursorKind & 1], s.screenSurface, r.left, r.top,
            SpriteKey(s));
  e.PresentRect(r.left, r.top, r.right, r.bottom);
}

void EraseWaitCursor(Engine& e) {
  const CursorRect r = CursorArea(e);
  const TextWindowRect& tw = e.text.textWindow;
  // The picture under the cursor comes back from the scene and the dimming alone.
  CopyWithDimming(e.surfaces.sceneSurface, e.surfaces.screenSurface,
                  Rect{r.left, r.top, r.right, r.bottom},
                  InclusiveRect(tw.left, tw.top, tw.right, tw.bottom));
  e.PresentRect(r.left, r.top, r.right, r.bottom);
}

}  // namespace twd3
