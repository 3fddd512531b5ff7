#include "engine/text_events.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "formats/font.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

// A cell of one byte pairs with NUL; the NUL is no text.
void AppendCells(std::string& out, std::string_view sjis) {
  for (const char c : sjis) {
    if (c != '\0') out.push_back(c);
  }
}

// A name of the place `pos` that lines added above it do not move: the nearest label line above
// it in its file and the count of lines holding statements or text from there down to pos's
// line ("*SEA+3"), or above the file's first label the file and the count from its top
// ("0.txt+2"). Blank lines and comments are not counted, so adding them moves nothing.
std::string StablePlace(const ScenarioBuffer& b, int64_t pos) {
  const std::optional<SourceLocation> at = b.sources.Locate(b.bytes, pos);
  if (!at) return {};
  const int32_t first = b.sources.firstLine[at->file];
  const int64_t fileStart = b.sources.lineStarts[first];
  const int64_t lineStart = b.sources.lineStarts[first + at->line - 1];
  int64_t labelPos = -1;
  std::string name = b.sources.files[at->file].name;
  for (const auto& [label, target] : b.labels.targets) {
    if (target.linePos >= fileStart && target.linePos <= lineStart && target.linePos > labelPos) {
      labelPos = target.linePos;
      name = "*" + SjisToUtf8(label);
    }
  }
  auto nextLine = [&b](int64_t p) {
    while (b.At(p) != '\n' && b.At(p) != 0) ++p;
    return b.At(p) == 0 ? -1 : p + 1;
  };
  int count = 0;
  for (int64_t p = labelPos >= 0 ? nextLine(labelPos) : fileStart; p >= 0 && p <= lineStart;
       p = nextLine(p)) {
    int64_t q = p;
    while (b.At(q) == ' ' || b.At(q) == '\t') ++q;
    if (b.At(q) != '\n' && b.At(q) != ';' && b.At(q) != 0) ++count;
  }
  return name + "+" + std::to_string(count);
}

}  // namespace

void NoteTextGlyphs(Engine& e, std::string_view sjis, int64_t pos) {
  if (!e.host.Text()) return;
  TextEventState& t = e.textEvents;
  if (t.firstPos < 0) t.firstPos = pos;
  AppendCells(t.pending, sjis);
  for (size_t i = 0; i < sjis.size(); i += 2) {
    t.drawn += CellText(static_cast<uint8_t>(sjis[i]),
                        i + 1 < sjis.size() ? static_cast<uint8_t>(sjis[i + 1]) : 0);
  }
  std::string cells;
  AppendCells(cells, sjis);
  t.shown += SjisToUtf8(cells);
}

void NoteTranslatedRun(Engine& e, const std::string& utf8, const std::string& originalSjis,
                       int64_t pos) {
  if (!e.host.Text()) return;
  TextEventState& t = e.textEvents;
  if (t.firstPos < 0) t.firstPos = pos;
  t.pending += originalSjis;
  t.shown += utf8;
  t.translated = true;
}

void NoteTextLineEnd(Engine& e) {
  // Line ends before the first glyph belong to no text.
  if (!e.host.Text() || e.textEvents.firstPos < 0) return;
  e.textEvents.pending.push_back('\n');
  e.textEvents.shown.push_back('\n');
  e.textEvents.drawn.push_back('\n');
}

void SendPendingText(Engine& e) {
  TextSink* sink = e.host.Text();
  if (!sink) return;
  TextEventState& t = e.textEvents;
  std::string text = std::move(t.pending);
  std::string shown = std::move(t.shown);
  std::string drawn = std::move(t.drawn);
  const bool translated = t.translated;
  const int64_t pos = t.firstPos;
  t.pending.clear();
  t.shown.clear();
  t.drawn.clear();
  t.translated = false;
  t.firstPos = -1;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  while (!drawn.empty() && drawn.back() == '\n') drawn.pop_back();
  if (text.empty() && shown.empty()) return;
  std::string file;
  int line = 0;
  const ScenarioBuffer& scenario = e.script.scenario;
  if (auto at = scenario.sources.Locate(scenario.bytes, pos)) {
    file = scenario.sources.files[at->file].name;
    line = at->line;
  }
  std::string written = SjisToUtf8(text);
  if (translated) {
    sink->TranslatedTextAt(shown, written, file, line, StablePlace(scenario, pos));
    return;
  }
  // Cells out of step show other characters, and a line end inside one ends no row.
  if (drawn == written) drawn.clear();
  sink->TextAt(written, file, line, StablePlace(scenario, pos), drawn);
}

void SendChoices(Engine& e) {
  TextSink* sink = e.host.Text();
  if (!sink) return;
  SendPendingText(e);
  std::vector<std::string> options;
  for (int i = 0; i < e.choices.choiceCount; ++i) {
    options.push_back(SjisToUtf8(e.choices.choiceText[i]));
  }
  sink->Choice(options);
}

void SendChosen(Engine& e, int index) {
  if (TextSink* sink = e.host.Text()) sink->Chosen(index);
}

void SendBox(Engine& e, const std::string& sjis) {
  TextSink* sink = e.host.Text();
  if (!sink) return;
  SendPendingText(e);
  sink->Box(SjisToUtf8(sjis));
}

void SendAnswer(Engine& e, bool yes) {
  if (TextSink* sink = e.host.Text()) sink->Answered(yes);
}

void SendCaption(Engine& e, const std::string& sjis) {
  TextSink* sink = e.host.Text();
  if (!sink || sjis == e.textEvents.caption) return;
  e.textEvents.caption = sjis;
  sink->Caption(SjisToUtf8(sjis));
}

void SendMenuRows(Engine& e, const std::string* sjisRows, int count) {
  TextSink* sink = e.host.Text();
  if (!sink) return;
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back(SjisToUtf8(sjisRows[i]));
  sink->Menu(rows);
}

void SendAdvanced(Engine& e) {
  if (TextSink* sink = e.host.Text()) sink->Advanced();
}

void SendHighlighted(Engine& e, const std::string& sjis) {
  if (TextSink* sink = e.host.Text()) sink->Highlighted(SjisToUtf8(sjis));
}

void SendRepeat(Engine& e) {
  if (TextSink* sink = e.host.Text()) sink->Repeat();
}

void SendPageTurned(Engine& e) {
  if (TextSink* sink = e.host.Text()) sink->PageTurned();
}

bool TextStillSpeaking(Engine& e) {
  TextSink* sink = e.host.Text();
  return sink && sink->Speaking();
}

}  // namespace twd3
