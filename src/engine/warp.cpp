#include "engine/warp.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/message_page.h"
#include "engine/save_point.h"
#include "engine/wait_cursor.h"
#include "formats/sjis.h"
#include "script/scenario_buffer.h"

namespace twd3 {
namespace {

bool TokenEnd(uint8_t c) {
  return c == ':' || c == '\t' || c == '\n' || c == ',' || c == ' ' || c == 0;
}

bool Blank(uint8_t c) {
  return c == ' ' || c == '\t';
}

// A stretch of the scenario from one label line (or the beginning) to the next.
struct Block {
  int32_t start = 0;
  std::vector<std::string> names;  // labels named in it, without "*"
  // Labels it calls with GOSUB, at its end: their return goes on into the next block.
  std::vector<std::string> calls;
  std::vector<std::pair<int32_t, std::string>> defines;  // where, the name without "$"
  bool readsOn = true;  // its last statement lets the reading go on into the next block
};

// Statements after which the reading never goes on to the next line.
bool EndsTheWay(std::string_view keyword) {
  return keyword == "GOTO" || keyword == "END" || keyword == "RETURN" || keyword == "SELECT" ||
         keyword == "QUIT";
}

class BlockReader {
 public:
  explicit BlockReader(const ScenarioBuffer& buffer) : b_(buffer.bytes) {}

  std::vector<Block> Read() {
    blocks_.push_back(Block{});
    size_t pos = 0;
    while (At(pos) != 0) {
      size_t end = LineEnd(pos);
      size_t i = pos;
      while (Blank(At(i))) ++i;
      if (At(pos) == '*') {
        Block block;
        block.start = static_cast<int32_t>(pos);
        blocks_.push_back(std::move(block));
      } else if (At(i) >= 'A' && At(i) <= 'Z') {
        end = Statements(i, end);
        if (!blocks_.back().calls.empty() && At(end) != 0) {
          Block after;
          after.start = static_cast<int32_t>(end + 1);
          blocks_.push_back(std::move(after));
        }
      } else if (i < end && At(i) != ';') {
        blocks_.back().readsOn = true;  // text
      }
      pos = end + 1;
    }
    return std::move(blocks_);
  }

 private:
  uint8_t At(size_t pos) const { return pos < b_.size() ? b_[pos] : 0; }
  size_t LineEnd(size_t pos) const {
    while (At(pos) != '\n' && At(pos) != 0) ++pos;
    return pos;
  }
  size_t TokenAt(size_t pos) const {
    while (!TokenEnd(At(pos))) ++pos;
    return pos;
  }

  // The statements of the line [from, end), split at ":" outside strings; where the line (or a
  // DEFINE list continued on the lines below) ends.
  size_t Statements(size_t from, size_t end) {
    Block& block = blocks_.back();
    size_t s = from;
    while (s < end) {
      while (s < end && Blank(At(s))) ++s;
      const size_t keywordEnd = TokenAt(s);
      const std::string_view keyword(reinterpret_cast<const char*>(b_.data()) + s, keywordEnd - s);
      if (keyword == "DEFINE") {
        const size_t listEnd = Define(keywordEnd, block);
        if (listEnd > end) end = LineEnd(listEnd);
        s = listEnd;
      }
      bool quoted = false;
      size_t e = s;
      for (; e < end && (quoted || At(e) != ':'); ++e) {
        if (At(e) == '"') quoted = !quoted;
        if (!quoted && At(e) == '*' && (e == s || TokenEnd(At(e - 1)) || At(e - 1) == '"')) {
          const size_t nameEnd = std::min(TokenAt(e + 1), end);
          size_t stop = e + 1;
          while (stop < nameEnd && At(stop) != '"') ++stop;
          (keyword == "GOSUB" ? block.calls : block.names)
              .emplace_back(reinterpret_cast<const char*>(b_.data()) + e + 1, stop - e - 1);
        }
      }
      if (!keyword.empty() && keyword[0] >= 'A' && keyword[0] <= 'Z') {
        block.readsOn = !EndsTheWay(keyword);
      }
      s = e + 1;
    }
    return end;
  }

  // DEFINE's list from `pos` as the command reads it: names after blanks and line ends, a comma
  // before each further one. Where the list ends.
  size_t Define(size_t pos, Block& block) {
    for (;;) {
      while (Blank(At(pos)) || At(pos) == '\n') ++pos;
      const size_t nameEnd = TokenAt(pos);
      if (At(pos) == '$' && nameEnd > pos + 1) {
        block.defines.emplace_back(
            static_cast<int32_t>(pos),
            std::string(reinterpret_cast<const char*>(b_.data()) + pos + 1, nameEnd - pos - 1));
      }
      pos = nameEnd;
      while (Blank(At(pos))) ++pos;
      if (At(pos) != ',') return pos;
      ++pos;
    }
  }

  const std::vector<uint8_t>& b_;
  std::vector<Block> blocks_;
};

size_t BlockOf(const std::vector<Block>& blocks, int32_t pos) {
  auto after = std::upper_bound(blocks.begin(), blocks.end(), pos,
                                [](int32_t p, const Block& b) { return p < b.start; });
  return after == blocks.begin() ? 0 : static_cast<size_t>(after - blocks.begin() - 1);
}

}  // namespace

std::vector<std::string> VariablesOnTheWayTo(const ScenarioBuffer& buffer, int32_t target) {
  const std::vector<Block> blocks = BlockReader(buffer).Read();
  // Who leads into each block.
  std::vector<std::vector<size_t>> from(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].readsOn && i + 1 < blocks.size()) from[i + 1].push_back(i);
    for (const std::string& name : blocks[i].names) {
      auto it = buffer.labels.targets.find(name);
      if (it != buffer.labels.targets.end()) from[BlockOf(blocks, it->second.linePos)].push_back(i);
    }
    for (const std::string& name : blocks[i].calls) {
      auto it = buffer.labels.targets.find(name);
      if (it == buffer.labels.targets.end()) continue;
      const size_t callee = BlockOf(blocks, it->second.linePos);
      from[callee].push_back(i);
      if (i + 1 < blocks.size()) from[i + 1].push_back(callee);
    }
  }
  const size_t home = BlockOf(blocks, target);
  std::vector<bool> leads(blocks.size(), false);
  std::vector<size_t> open = {home};
  while (!open.empty()) {
    const size_t at = open.back();
    open.pop_back();
    for (size_t before : from[at]) {
      if (!leads[before]) {
        leads[before] = true;
        open.push_back(before);
      }
    }
  }
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (const auto& [pos, name] : blocks[i].defines) {
      if ((leads[i] || (i == home && pos < target)) && seen.insert(name).second) {
        names.push_back(name);
      }
    }
  }
  return names;
}

bool Warp(Engine& e, std::string_view place) {
  const ScenarioBuffer& buffer = e.script.scenario;
  const int32_t start = e.script.readPos;
  if (place.starts_with("*")) {
    // The buffer is case-folded, and so are the labels.
    std::string label;
    for (char c : place) label += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (!e.lexer.FindLabel(Utf8ToSjis(label))) return false;
    e.warpTarget = e.script.readPos;
    e.script.readPos = start;
    return true;
  }
  const size_t colon = place.rfind(':');
  const std::string_view file = place.substr(0, colon == std::string_view::npos ? 0 : colon);
  int64_t line = 0;
  for (char c : place.substr(colon == std::string_view::npos ? place.size() : colon + 1)) {
    line = c >= '0' && c <= '9' && line < 100000000 ? line * 10 + (c - '0') : -1;
    if (line < 0) break;
  }
  ErrorDetail detail;
  const std::string where = "cannot start at " + std::string(place) + ": ";
  const SourceMap& sources = buffer.sources;
  int32_t index = -1;
  for (size_t i = 0; i < sources.files.size(); ++i) {
    const std::string& name = sources.files[i].name;
    if (name.size() == file.size() &&
        std::equal(name.begin(), name.end(), file.begin(), [](char a, char b) {
          auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
          return lower(a) == lower(b);
        })) {
      index = static_cast<int32_t>(i);
    }
  }
  if (colon == std::string_view::npos || file.empty() || line <= 0) {
    detail.stderrMessage = where + "give *LABEL or FILE:LINE";
  } else if (index < 0) {
    detail.stderrMessage = where + "the scenario has no file " + std::string(file);
  } else if (line > sources.LineCount(index)) {
    detail.stderrMessage =
        where + std::string(file) + " has " + std::to_string(sources.LineCount(index)) + " lines";
  } else {
    e.warpTarget = sources.lineStarts[sources.firstLine[index] + line - 1];
    return true;
  }
  e.lexer.MarkAt(-1);
  e.ScenarioError(Message("開始位置が見つかりません"), detail);
  return false;
}

void FinishWarp(Engine& e) {
  if (e.warpTarget < 0 || e.Failed() || e.Destroyed()) return;
  const ExecState s = e.script.execState;
  if (s == ExecState::Ready || s == ExecState::Running) return;
  const int32_t target = std::exchange(e.warpTarget, -1);
  // The start has read the place on its way to this wait: the game goes on as without a warp.
  const LabelIndex& labels = e.script.scenario.labels;
  if (auto start = labels.targets.find("START"); start != labels.targets.end() &&
                                                 target >= start->second.linePos &&
                                                 target <= e.script.readPos) {
    return;
  }
  if (s == ExecState::ClickWait || s == ExecState::PageWait) StopWaitCursor(e);
  e.choices.choiceCount = 0;
  e.choices.hoverIndex = -1;
  e.script.skipMode = false;
  ClearPage(e);
  Variables& v = e.variables;
  for (const std::string& name : VariablesOnTheWayTo(e.script.scenario, target)) {
    if (v.Find(name) >= 0 || v.Count() >= Variables::kMaxCount ||
        name.size() > Variables::kMaxNameBytes) {
      continue;
    }
    v.names.push_back(name);
    v.values.push_back(0);
  }
  e.script.readPos = target;
  if (e.lexer.coverage) {
    for (const auto& [name, label] : e.script.scenario.labels.targets) {
      if (label.readPos == target) ++e.lexer.coverage->labelsReached[label.linePos];
    }
  }
  e.lexer.MarkAt(-1);
  e.script.execState = ExecState::Ready;
  // The place is where the route begins: rollback does not lead back into the start.
  e.save.history.clear();
  e.save.waitPassed = false;
  TakeSavePoint(e);
}

}  // namespace twd3
