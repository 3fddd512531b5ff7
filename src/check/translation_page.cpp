#include "check/translation_page.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "formats/sjis.h"
#include "script/lexical_rules.h"

namespace twd3 {
namespace {

// The numbers after a keyword, by commas or blanks, up to the line's end or a quote.
std::vector<int64_t> Numbers(std::string_view line, size_t from, size_t most) {
  std::vector<int64_t> out;
  size_t i = from;
  while (i < line.size() && out.size() < most && line[i] != '"') {
    if (line[i] == '-' || (line[i] >= '0' && line[i] <= '9')) {
      int64_t n = 0;
      auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), n);
      if (ec != std::errc()) break;
      out.push_back(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
      i = static_cast<size_t>(end - line.data());
    } else {
      ++i;
    }
  }
  return out;
}

std::string Quoted(std::string_view line) {
  const size_t open = line.find('"');
  if (open == std::string_view::npos) return {};
  const size_t close = line.find('"', open + 1);
  return std::string(
      line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
}

bool Keyword(std::string_view line, std::string_view word) {
  return line.starts_with(word) && (line.size() == word.size() ||
                                    LexicalRules::IsBlank(static_cast<uint8_t>(line[word.size()])));
}

}  // namespace

PageGeometries::PageGeometries(const ScenarioBuffer& buffer) {
  const std::string_view bytes(reinterpret_cast<const char*>(buffer.bytes.data()),
                               buffer.bytes.size());
  PageGeometry now;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    while (!line.empty() && LexicalRules::IsBlank(static_cast<uint8_t>(line[0])))
      line.remove_prefix(1);
    bool changed = false;
    if (Keyword(line, "PAGE")) {
      const std::vector<int64_t> n = Numbers(line, 4, 4);
      if (n.size() == 4) {
        now.cols = n[2];
        now.rows = n[3];
        changed = true;
      }
    } else if (Keyword(line, "FONT")) {
      const std::vector<int64_t> n = Numbers(line, 4, 4);
      if (n.size() == 4) {
        now.glyphWidth = n[0];
        now.glyphHeight = n[1];
        now.gapX = n[2];
        now.faceSjis = Quoted(line);
        changed = true;
      }
    }
    if (changed) changes_.emplace_back(static_cast<int32_t>(start), now);
    start = end + 1;
  }
}

PageGeometry PageGeometries::At(int32_t pos) const {
  auto it = std::upper_bound(changes_.begin(), changes_.end(), pos,
                             [](int32_t p, const auto& change) { return p < change.first; });
  return it == changes_.begin() ? PageGeometry{} : std::prev(it)->second;
}

PageLayout::PageLayout(const PageGeometry& page, FontLibrary* latin) : page_(page), latin_(latin) {
  // A scenario may give any number; pages and glyphs beyond these are no page to measure.
  constexpr int64_t kMostCells = 10000, kMostPixels = 4096;
  page_.cols = std::clamp<int64_t>(page_.cols, 0, kMostCells);
  page_.rows = std::clamp<int64_t>(page_.rows, 0, kMostCells);
  page_.glyphWidth = std::clamp<int64_t>(page_.glyphWidth, -kMostPixels, kMostPixels);
  page_.glyphHeight = std::clamp<int64_t>(page_.glyphHeight, -kMostPixels, kMostPixels);
  page_.gapX = std::clamp<int64_t>(page_.gapX, -kMostPixels, kMostPixels);
  font_ = FontRequest{page_.faceSjis,
                      static_cast<int>(page_.glyphHeight),
                      static_cast<int>(page_.glyphWidth / 2),
                      700,
                      false,
                      true};
}

int64_t PageLayout::Width(std::string_view word, uint8_t before) {
  int64_t width = 0;
  uint8_t previous = before;
  for (const char c : word) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (previous) width += latin_->LatinKerning(font_, previous, b);
    width += latin_->LatinAdvance(font_, b);
    previous = b;
  }
  return width;
}

void PageLayout::NewRow() {
  x_ = 0;
  previous_ = 0;
  if (++row_ >= page_.rows) overflowed_ = true;
}

void PageLayout::NewPage() {
  x_ = 0;
  row_ = 0;
  previous_ = 0;
}

void PageLayout::Lay(std::string_view sjis) {
  const int64_t step = std::max<int64_t>(1, page_.glyphWidth + page_.gapX);
  const int64_t rowWidth = std::max<int64_t>(0, page_.cols) * step;
  for (size_t i = 0; i < sjis.size() && !overflowed_;) {
    const uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (b == '\n') {
      NewRow();
      ++i;
      continue;
    }
    const bool wide = IsSjisLead(b);
    if (!latin_) {
      // A cell: a two-byte character, or two single-byte ones.
      size_t take = wide ? 2
                         : (i + 1 < sjis.size() && sjis[i + 1] != '\n' &&
                                    !IsSjisLead(static_cast<uint8_t>(sjis[i + 1]))
                                ? 2
                                : 1);
      if (x_ >= page_.cols) NewRow();
      ++x_;
      i += take;
      continue;
    }
    if (wide) {
      const int64_t cell = (x_ + step - 1) / step;
      if (cell >= page_.cols) NewRow();
      x_ = ((x_ + step - 1) / step + 1) * step;
      previous_ = 0;
      i += 2;
      continue;
    }
    size_t end = i;
    if (b == ' ') {
      end = i + 1;
    } else {
      while (end < sjis.size() && sjis[end] != ' ' && sjis[end] != '\n' &&
             !IsSjisLead(static_cast<uint8_t>(sjis[end]))) {
        ++end;
      }
    }
    const std::string_view word = sjis.substr(i, end - i);
    const int64_t width = Width(word, previous_);
    if (x_ > 0 && x_ + width > rowWidth) {
      NewRow();
      // The space a row breaks at is not drawn.
      if (b == ' ') {
        i = end;
        continue;
      }
    }
    x_ += width;
    // A word longer than a row breaks at each row's end.
    while (rowWidth > 0 && x_ > rowWidth && !overflowed_) {
      x_ -= rowWidth;
      if (++row_ >= page_.rows) overflowed_ = true;
    }
    previous_ = static_cast<uint8_t>(word.back());
    i = end;
  }
}

}  // namespace twd3
