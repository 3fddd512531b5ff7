#include "engine/read_text_memory.h"

#include <span>
#include <string_view>

#include "engine/engine.h"
#include "text/read_text.h"

namespace twd3 {
namespace {

// Far above the file of any scenario's waits; a larger one is someone else's.
constexpr uint64_t kMaxFileBytes = 16 << 20;

// What the file holds for this scenario, merged into the memory.
void MergeFile(Engine& e) {
  ReadTextState& r = e.readText;
  const std::optional<std::vector<uint8_t>> bytes = e.folder.Read(kReadTextFile, kMaxFileBytes);
  if (!bytes) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (auto positions = ParseReadText(text, r.scenarioKey, r.scenarioBytes)) {
    r.positions.merge(*positions);
  }
}

ReadTextState& Loaded(Engine& e) {
  ReadTextState& r = e.readText;
  if (!r.loaded) {
    r.loaded = true;
    r.scenarioKey = ScenarioKey(e.script.scenario.bytes);
    r.scenarioBytes = static_cast<int64_t>(e.script.scenario.bytes.size());
    MergeFile(e);
  }
  return r;
}

}  // namespace

bool TextWaitRead(Engine& e) {
  const int64_t pos = e.reading.waitPos;
  return pos >= 0 && Loaded(e).positions.contains(pos);
}

void MarkTextWaitRead(Engine& e) {
  const int64_t pos = e.reading.waitPos;
  if (pos < 0) return;
  ReadTextState& r = Loaded(e);
  if (!r.positions.insert(pos).second || r.unwritten) return;
  r.unwritten = true;
  r.unwrittenSinceMs = e.clock.NowMs();
}

void WriteReadTextMemory(Engine& e, bool now) {
  ReadTextState& r = e.readText;
  if (!r.unwritten || (!now && e.clock.NowMs() - r.unwrittenSinceMs < kReadTextWriteMs)) return;
  r.unwritten = false;
  // Another run may have read more since this one started.
  const std::optional<int64_t> fileNs = e.folder.ModifiedNs(kReadTextFile);
  if (!fileNs || fileNs != r.writtenNs || e.folder.Size(kReadTextFile) != r.writtenBytes) {
    MergeFile(e);
  }
  const std::string text = FormatReadText(r.scenarioKey, r.positions);
  // A folder that cannot be written keeps the memory for this run only.
  r.writtenNs.reset();
  if (e.folder.Write(kReadTextFile,
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    r.writtenNs = e.folder.ModifiedNs(kReadTextFile);
    r.writtenBytes = text.size();
  }
}

}  // namespace twd3
