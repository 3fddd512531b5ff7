#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/font.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The page a text is drawn on as the scenario sets it with PAGE and FONT: its grid and face.
struct PageGeometry {
  int64_t cols = 19;
  int64_t rows = 13;
  int64_t glyphWidth = 32;
  int64_t glyphHeight = 32;
  int64_t gapX = 0;
  std::string faceSjis;
};

// The PAGE and FONT statements of the scenario, in the order of the buffer: the geometry a text
// at a position has is the one the statements above it set (what the game's flow does between
// them is not followed).
class PageGeometries {
 public:
  explicit PageGeometries(const ScenarioBuffer& buffer);
  PageGeometry At(int32_t pos) const;

 private:
  std::vector<std::pair<int32_t, PageGeometry>> changes_;
};

// Text laid on a page as the game lays it, to see whether it fits: on the grid, two single-byte
// characters to a cell, or with `latin` fonts as Latin text, letters by their widths and words
// wrapped whole at spaces.
class PageLayout {
 public:
  PageLayout(const PageGeometry& page, FontLibrary* latin);
  // Words and line ends ("\n") of one run, Shift_JIS.
  void Lay(std::string_view sjis);
  void NewRow();
  void NewPage();
  bool Overflowed() const { return overflowed_; }
  // The rows the text took on its page so far.
  int64_t RowsUsed() const { return row_ + 1; }

 private:
  int64_t Width(std::string_view word, uint8_t before);

  PageGeometry page_;
  FontLibrary* latin_;
  FontRequest font_;
  int64_t x_ = 0;  // cells on the grid, pixels in Latin text
  int64_t row_ = 0;
  uint8_t previous_ = 0;
  bool overflowed_ = false;
};

}  // namespace twd3
