#include "engine/message_page.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/text_events.h"
#include "graphics/blit.h"

namespace twd3 {

void PageOverflow(Engine& e) {
  ErrorDetail detail;
  detail.notes.push_back("a page holds " + std::to_string(e.text.textRows) + " rows of " +
                         std::to_string(e.text.textCols) +
                         " cells; end a page with \\ (a page wait) or TEXT CLEAR");
  for (const SourceFile& file : e.script.scenario.sources.files) {
    if (e.lexer.MarkPos() == file.start + file.length) {
      detail.notes.push_back("the line end added after every scenario file counts as an empty row");
    }
  }
  if (e.script.pageStartPos >= 0) {
    detail.notePos = e.script.pageStartPos;
    detail.notes.insert(detail.notes.begin(), "this page began here");
  }
  e.ScenarioError(Message("文字がはみ出してしまいました"), detail);
}

bool NewRow(Engine& e) {
  e.text.textCol = 0;
  if (!NextRowFits(e.text)) {
    PageOverflow(e);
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
  SendPageTurned(e);
}

}  // namespace twd3
