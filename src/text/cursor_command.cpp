// CURSOR: replaces one of the two click-wait cursor pictures.
#include <string>

#include "app/engine_window.h"
#include "graphics/engine/picture_loading.h"
#include "script/command_table.h"
#include "text/command_params.h"

namespace twd3 {

Flow CmdCursor(EngineWindow& w) {
  const int32_t n = w.lexer.ReadNumber();
  if (w.script.failed) return Flow::End;
  w.lexer.SkipParamSeparators();
  std::string file = w.lexer.ReadString();
  if (w.script.failed) return Flow::End;
  // Only pictures 0 and 1 exist; any other number changes nothing.
  if (n == 0 || n == 1) {
    LoadPicture(w, file, w.surfaces.cursorPictures[n]);
    w.cursor.cursorFiles[n] = std::move(file);
  }
  return EndOfCommand(w);
}

}  // namespace twd3
