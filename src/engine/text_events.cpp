#include "engine/text_events.h"

#include <vector>

#include "engine/engine.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

// A cell of one byte pairs with NUL; the NUL is no text.
void AppendCells(std::string& out, std::string_view sjis) {
  for (const char c : sjis) {
    if (c != '\0') out.push_back(c);
  }
}

}  // namespace

void NoteTextGlyphs(Engine& e, std::string_view sjis, int64_t pos) {
  if (!e.host.Text()) return;
  TextEventState& t = e.textEvents;
  if (t.firstPos < 0) t.firstPos = pos;
  AppendCells(t.pending, sjis);
}

void NoteTextLineEnd(Engine& e) {
  // Line ends before the first glyph belong to no text.
  if (!e.host.Text() || e.textEvents.firstPos < 0) return;
  e.textEvents.pending.push_back('\n');
}

void SendPendingText(Engine& e) {
  TextSink* sink = e.host.Text();
  if (!sink) return;
  TextEventState& t = e.textEvents;
  std::string text = std::move(t.pending);
  const int64_t pos = t.firstPos;
  t.pending.clear();
  t.firstPos = -1;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return;
  std::string file;
  int line = 0;
  const ScenarioBuffer& scenario = e.script.scenario;
  if (auto at = scenario.sources.Locate(scenario.bytes, pos)) {
    file = scenario.sources.files[at->file].name;
    line = at->line;
  }
  sink->Text(SjisToUtf8(text), file, line);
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
