// CURSOR: replaces one of the two click-wait cursor pictures.
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/file_names.h"
#include "engine/pictures.h"
#include "script/params.h"

namespace twd3 {

Flow CmdCursor(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  e.lexer.SkipParamSeparators();
  TWD3_READ(file, ReadStringParam(e.lexer));
  CheckMediaFile(e, e.lexer.MarkPos(), file, "picture");
  // Only pictures 0 and 1 exist; any other number changes nothing.
  if (n == 0 || n == 1) {
    LoadPicture(e, file, e.surfaces.cursorPictures[n]);
    e.cursor.cursorFiles[n] = std::move(file);
  }
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
