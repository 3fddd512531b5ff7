#include "text/backlog.h"

#include <algorithm>

namespace twd3 {

void RecordBacklogCell(BacklogState& b, const FontRequest& font, int64_t x, int64_t y, char first,
                       char second, uint32_t colour) {
  BacklogPage& page = b.current;
  // A scenario that writes without ever clearing must not grow the log without end.
  constexpr int64_t kFar = 1 << 20;
  const int32_t cx = static_cast<int32_t>(std::clamp<int64_t>(x, -kFar, kFar));
  const int32_t cy = static_cast<int32_t>(std::clamp<int64_t>(y, -kFar, kFar));
  auto found = std::find(page.fonts.begin(), page.fonts.end(), font);
  if (found == page.fonts.end()) {
    if (page.fonts.size() > UINT16_MAX) return;
    page.fonts.push_back(font);
    found = page.fonts.end() - 1;
  }
  BacklogCell cell;
  cell.x = cx;
  cell.y = cy;
  cell.bytes[0] = first;
  cell.bytes[1] = second;
  cell.colour = colour;
  cell.font = static_cast<uint16_t>(found - page.fonts.begin());
  // A cell painted again in its place (a highlighted choice) replaces what it showed.
  for (BacklogCell& old : page.cells) {
    if (old.x == cx && old.y == cy) {
      old = cell;
      return;
    }
  }
  // A scenario that writes without ever clearing must not grow the log without end.
  if (page.cells.size() < BacklogState::kMaxCellsPerPage) page.cells.push_back(cell);
}

void FinishBacklogPage(BacklogState& b) {
  if (b.current.Empty()) return;
  b.pages.push_back(std::move(b.current));
  b.current = BacklogPage{};
  while (b.pages.size() > BacklogState::kMaxPages) b.pages.pop_front();
}

size_t BacklogViewableCount(const BacklogState& b) {
  return b.pages.size() + (b.current.Empty() ? 0 : 1);
}

const BacklogPage& BacklogViewable(const BacklogState& b, size_t index) {
  return index < b.pages.size() ? b.pages[index] : b.current;
}

uint32_t AutoWaitMs(int32_t glyphs, int speed) {
  speed = std::clamp(speed, 1, 9);
  const uint32_t perGlyph = static_cast<uint32_t>(200 - 20 * speed);
  const uint32_t base = static_cast<uint32_t>(500 + 100 * (10 - speed));
  const uint32_t count = static_cast<uint32_t>(std::clamp(glyphs, 0, 4096));
  return base + count * perGlyph;
}

int32_t ScaledGlyphDelay(int32_t delay, int speed) {
  // Percent of the scenario's pause for each speed; 5 keeps it exact. The slow speeds also hold
  // a least pause, since games mostly pause only a few milliseconds: speed 1 reads at about a
  // dozen glyphs a second.
  static constexpr int64_t kPercent[] = {300, 200, 150, 120, 100, 70, 40, 15, 3};
  static constexpr int64_t kLeastMs[] = {80, 50, 30, 15, 0, 0, 0, 0, 0};
  if (delay <= 0) return delay;
  const size_t at = static_cast<size_t>(std::clamp(speed, 1, 9) - 1);
  const int64_t scaled = std::max(int64_t{delay} * kPercent[at] / 100, kLeastMs[at]);
  return static_cast<int32_t>(std::min<int64_t>(scaled, INT32_MAX));
}

}  // namespace twd3
