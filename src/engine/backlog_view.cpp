#include "engine/backlog_view.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "graphics/blit.h"
#include "graphics/dimming.h"
#include "text/glyph_ink.h"
#include "text/text_line.h"

namespace twd3 {
namespace {

// "ＭＳ ゴシック"
constexpr const char* kGothicSjis = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr RgbColour kNumberColour{192, 192, 192};

}  // namespace

bool BacklogCanOpen(const Engine& e) {
  if (e.backlog.open || e.windowState.destroyed || e.windowState.moviePlaying) return false;
  if (e.script.failed || e.script.skipMode || e.script.trapActive) return false;
  if (BacklogViewableCount(e.backlog) == 0) return false;
  switch (e.script.execState) {
    case ExecState::ClickWait:
    case ExecState::PageWait:
    case ExecState::ChoiceWait:
    case ExecState::TitleWait:
    case ExecState::CommandClickWait:
      return true;
    default:
      return false;
  }
}

void OpenBacklog(Engine& e) {
  if (!BacklogCanOpen(e)) return;
  BacklogState& b = e.backlog;
  const size_t count = BacklogViewableCount(b);
  b.shown = !b.current.Empty() && count >= 2 ? count - 2 : count - 1;
  b.open = true;
  e.clock.KillTimer(Engine::kMainTimer);
  e.clock.KillTimer(Engine::kCursorTimer);
  DrawBacklog(e);
}

void ScrollBacklog(Engine& e, int pages) {
  BacklogState& b = e.backlog;
  if (!b.open || pages == 0) return;
  const size_t count = BacklogViewableCount(b);
  if (pages < 0) {
    const size_t back = static_cast<size_t>(-static_cast<long long>(pages));
    const size_t target = b.shown > back ? b.shown - back : 0;
    if (target == b.shown) return;
    b.shown = target;
  } else {
    b.shown += static_cast<size_t>(pages);
    if (b.shown >= count) {
      CloseBacklog(e);
      return;
    }
  }
  DrawBacklog(e);
}

void DrawBacklog(Engine& e) {
  const BacklogState& b = e.backlog;
  if (!b.open) return;
  ClientFrame& client = e.window.Client();
  const Rect whole{0, 0, ClientFrame::kWidth, ClientFrame::kHeight};
  if (e.surfaces.sceneSurface.Empty()) {
    std::fill(client.bgr.begin(), client.bgr.end(), 0);
  } else {
    CopyAll(e.surfaces.sceneSurface, client);
    DimRect(client, whole);
  }
  const size_t count = BacklogViewableCount(b);
  if (b.shown < count) {
    const BacklogPage& page = BacklogViewable(b, b.shown);
    for (const BacklogCell& cell : page.cells) {
      if (cell.font >= page.fonts.size()) continue;
      const GlyphMask& mask =
          e.fonts.Cell(page.fonts[cell.font], static_cast<uint8_t>(cell.bytes[0]),
                       static_cast<uint8_t>(cell.bytes[1]));
      PaintGlyph(client, mask, cell.x, cell.y, ColourToRgb(cell.colour));
    }
    const std::string number = std::to_string(b.shown + 1) + "/" + std::to_string(count);
    const FontRequest font{kGothicSjis, 16, 8, 400};
    const int x = ClientFrame::kWidth - 8 - 8 * static_cast<int>(number.size());
    PaintTextLine(client, e.fonts, font, number, x, 4, kNumberColour);
  }
  e.window.ShowClient(whole);
}

void CloseBacklog(Engine& e) {
  BacklogState& b = e.backlog;
  if (!b.open) return;
  b.open = false;
  e.clock.SetTimer(Engine::kMainTimer, 100);
  if (e.cursor.cursorBlinking) e.clock.SetTimer(Engine::kCursorTimer, 500);
  if (!e.windowState.moviePlaying) e.PresentScreen();
}

}  // namespace twd3
