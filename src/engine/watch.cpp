#include "engine/watch.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/message_page.h"
#include "engine/save_point.h"
#include "engine/slots.h"
#include "engine/wait_cursor.h"
#include "script/scenario_loader.h"

namespace twd3 {
namespace {

// Ticks of 100 ms between two looks at the files.
constexpr int kTicksBetweenLooks = 5;

// A place of the old scenario as the author sees it: the label before it and the lines after
// that label, and its file and line.
struct Place {
  std::string label;  // without "*"; empty: no label before it in its file
  int32_t linesAfterLabel = 0;
  std::string file;
  int32_t line = 0;
};

std::optional<Place> PlaceOf(const ScenarioBuffer& buffer, int32_t pos) {
  const std::optional<SourceLocation> at = buffer.sources.Locate(buffer.bytes, pos);
  if (!at) return std::nullopt;
  Place place;
  place.file = buffer.sources.files[at->file].name;
  place.line = at->line;
  int32_t best = -1;
  for (const auto& [name, target] : buffer.labels.targets) {
    if (target.linePos > pos || target.linePos < best) continue;
    const std::optional<SourceLocation> label = buffer.sources.Locate(buffer.bytes, target.linePos);
    if (!label || label->file != at->file) continue;
    best = target.linePos;
    place.label = name;
    place.linesAfterLabel = at->line - label->line;
  }
  return place;
}

int32_t FileIndex(const ScenarioBuffer& buffer, const std::string& name) {
  for (size_t i = 0; i < buffer.sources.files.size(); ++i) {
    if (buffer.sources.files[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t LineStart(const ScenarioBuffer& buffer, int32_t file, int32_t line) {
  const SourceMap& sources = buffer.sources;
  if (file < 0 || line < 1 || line > sources.LineCount(file)) return -1;
  return sources.lineStarts[sources.firstLine[file] + line - 1];
}

// The same place in the new scenario: the same lines after the same label, else that label, else
// the same line of the same file, else *START.
int32_t Find(const ScenarioBuffer& buffer, const Place& place) {
  if (!place.label.empty()) {
    auto it = buffer.labels.targets.find(place.label);
    if (it != buffer.labels.targets.end()) {
      const std::optional<SourceLocation> label =
          buffer.sources.Locate(buffer.bytes, it->second.linePos);
      if (label && place.linesAfterLabel > 0) {
        const int32_t pos = LineStart(buffer, label->file, label->line + place.linesAfterLabel);
        // Still below that label: no other label line in between.
        bool crossed = false;
        for (const auto& [name, target] : buffer.labels.targets) {
          crossed = crossed || (target.linePos > it->second.linePos && target.linePos <= pos);
        }
        if (pos >= 0 && !crossed) return pos;
      }
      return it->second.readPos;
    }
  }
  const int32_t pos = LineStart(buffer, FileIndex(buffer, place.file), place.line);
  if (pos >= 0) return pos;
  auto start = buffer.labels.targets.find("START");
  return start == buffer.labels.targets.end() ? -1 : start->second.readPos;
}

}  // namespace

bool WatchTick(Engine& e) {
  if (!e.config.watch || e.backlog.open) return false;
  if (++e.watchTicks < kTicksBetweenLooks) return false;
  e.watchTicks = 0;
  // Nothing changes under a menu or a picture being built.
  const ExecState s = e.script.execState;
  if (s == ExecState::SaveLoadMenu || s == ExecState::RestartPending) return false;
  ScenarioBuffer fresh;
  const ScenarioLoad load =
      LoadScenario(e.folder, fresh, e.LatinText() ? LetterCase::kAlsoWritten : LetterCase::kFolded);
  // In Latin text a change of case alone is a change of the text.
  if (!load.Loaded() ||
      (fresh.bytes == e.script.scenario.bytes && fresh.written == e.script.scenario.written)) {
    return false;
  }

  const int32_t from = !e.save.saveRecord.empty() ? e.save.scratch.readPos : e.script.readPos;
  const std::optional<Place> place = PlaceOf(e.script.scenario, from);
  const int32_t pos = place ? Find(fresh, *place) : -1;
  if (s == ExecState::ClickWait || s == ExecState::PageWait) StopWaitCursor(e);
  if (e.cursor.cursorDrawn) EraseWaitCursor(e);
  // The page is played again from its save point, so the state recorded there comes back:
  // a statement run since then (an ADD) is not applied a second time. Read against the old
  // scenario, whose positions the record holds.
  if (!e.save.saveRecord.empty()) RestoreRecord(e, e.save.saveRecord, true);
  e.script.scenario = std::move(fresh);
  PlanTranslationForScenario(e);
  e.sourceTexts.Clear();
  e.checkedNames.clear();
  e.script.failed = false;
  e.choices.choiceCount = 0;
  e.choices.hoverIndex = -1;
  e.script.trapActive = false;
  e.script.gosubDepth = 0;
  ClearPage(e);
  e.script.readPos = pos;
  e.lexer.MarkAt(-1);
  if (pos < 0) {
    e.window.Warn("the scenario changed; it has no *START to go on from");
    e.script.failed = true;
    return true;
  }
  e.window.Warn("the scenario changed; going on at " +
                e.script.scenario.sources.Where(e.script.scenario.bytes, pos));
  e.script.execState = ExecState::Ready;
  TakeSavePoint(e);
  return true;
}

}  // namespace twd3
