#include "engine/save_point.h"

#include "engine/engine.h"
#include "engine/recorded_fields.h"
#include "engine/slots.h"

namespace twd3 {

void TakeSavePoint(Engine& e) {
  const TextState& t = e.text;
  if (t.textCol != 0 || t.textRow != 0 || e.script.trapActive) return;
  // The fields are copied into the kept record, which reuses their storage.
  RecordedFields game(e);
  FieldCopy copy;
  VisitFields(copy, game, e.save.scratch);
  // A name that would not read back as one token refuses the save point, keeping the last one.
  if (!FormatSaveRecord(e.save.scratch, e.save.saveRecord)) return;
  RememberForRollback(e.save);
  if (e.host.Settings().richSlots) TakeSavePointPicture(e);
}

void RememberForRollback(SaveState& s) {
  // Points taken on the same page, with no wait passed between them, are one stop: the newest.
  if (!s.waitPassed && !s.history.empty()) {
    s.history.back() = s.saveRecord;
    return;
  }
  s.history.push_back(s.saveRecord);
  if (s.history.size() > SaveState::kRollbackDepth) s.history.pop_front();
  s.waitPassed = false;
}

}  // namespace twd3
