#pragma once

#include "engine/command_table.h"

namespace twd3 {

class Engine;

// The text loop: draws scenario text from readPos glyph by glyph and obeys its markup. Returns
// Continue when the statement dispatch should classify the next byte, End when the run ends.
Flow RunText(Engine& e);

}  // namespace twd3
