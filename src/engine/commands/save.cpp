// SAVE and LOAD: slot files from the scenario.
#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/slots.h"
#include "script/params.h"

namespace twd3 {

// Writes the last save point, not the state at this statement.
Flow CmdSave(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  WriteSlot(e, n);
  return EndOfCommand(e.lexer);
}

Flow CmdLoad(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  if (LoadSlot(e, n) == LoadOutcome::kLoaded) {
    // The read position is the record's now: the next tick goes on from there.
    e.text.windowDimmed = 0;
    return Flow::kEnd;
  }
  // A missing or damaged slot changes nothing: the scenario goes on with the next statement.
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
