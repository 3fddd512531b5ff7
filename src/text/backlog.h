#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "formats/font.h"

namespace twd3 {

// One cell of text as it was painted: where, what, in which colour and font.
struct BacklogCell {
  int32_t x = 0;
  int32_t y = 0;
  char bytes[2] = {0, 0};
  uint32_t colour = 0;
  uint16_t font = 0;  // index into the page's fonts
};

// The text of one page, kept to be shown again after it has gone from the screen.
struct BacklogPage {
  std::vector<FontRequest> fonts;
  std::vector<BacklogCell> cells;
  bool Empty() const { return cells.empty(); }
};

// The pages the player has read, oldest first, and the one being written. Viewing them changes
// nothing else: `open` and `shown` belong to the view alone.
struct BacklogState {
  static constexpr size_t kMaxPages = 200;
  static constexpr size_t kMaxCellsPerPage = 4096;

  std::deque<BacklogPage> pages;
  BacklogPage current;

  bool open = false;
  size_t shown = 0;  // index into Viewable()
};

// Records a painted cell on the current page.
void RecordBacklogCell(BacklogState& b, const FontRequest& font, int64_t x, int64_t y, char first,
                       char second, uint32_t colour);
// The page's text is gone from the screen: it becomes the newest of `pages`.
void FinishBacklogPage(BacklogState& b);
// The pages the view can show: the finished ones and, when it holds text, the current one.
size_t BacklogViewableCount(const BacklogState& b);
const BacklogPage& BacklogViewable(const BacklogState& b, size_t index);

// Text the player has read since the last click wait ended, for auto mode's delay.
struct ReadingState {
  int32_t glyphsSinceWait = 0;
  uint32_t waitStartMs = 0;
  // Where the text wait now on the screen stands in the scenario, -1 for none.
  int64_t waitPos = -1;
};

// How long auto mode lets a click wait stand: longer for more text, shorter for a higher speed
// (1 to 9).
uint32_t AutoWaitMs(int32_t glyphs, int speed);

// The pause after a glyph at the player's text speed (1 slow … 5 the scenario's own … 9 near
// instant), in proportion to what the scenario asked and, below 5, never shorter than a pause of
// the speed's own (80 ms at 1); 0 or less stays no pause.
int32_t ScaledGlyphDelay(int32_t delay, int speed);

}  // namespace twd3
