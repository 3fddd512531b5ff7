#pragma once

#include <string_view>

#include "script/flow.h"

namespace twd3 {

class Engine;

using CommandHandler = Flow (*)(Engine&);

// Every script keyword and its handler, grouped by the file the handler lives in: one list from
// which the declarations and the lookup table are built.
#define TWD3_COMMANDS(X)                                                                 \
  /* engine/commands/flow.cpp: jumps, calls, flags, waits, the trap, caption and quit */ \
  X("GOTO", CmdGoto)                                                                     \
  X("GOSUB", CmdGosub)                                                                   \
  X("RETURN", CmdReturn)                                                                 \
  X("IF", CmdIf)                                                                         \
  X("END", CmdEnd)                                                                       \
  X("ON", CmdOn)                                                                         \
  X("OFF", CmdOff)                                                                       \
  X("SET", CmdSet)                                                                       \
  X("RESET", CmdReset)                                                                   \
  X("CLICK", CmdClick)                                                                   \
  X("WAIT", CmdWait)                                                                     \
  X("DELAY", CmdDelay)                                                                   \
  X("RESETTIMER", CmdResetTimer)                                                         \
  X("WAITTIMER", CmdWaitTimer)                                                           \
  X("TRAP", CmdTrap)                                                                     \
  X("CAPTION", CmdCaption)                                                               \
  X("QUIT", CmdQuit)                                                                     \
  /* engine/commands/variables.cpp */                                                    \
  X("DEFINE", CmdDefine)                                                                 \
  X("MOV", CmdMov)                                                                       \
  X("ADD", CmdAdd)                                                                       \
  X("SUB", CmdSub)                                                                       \
  X("MUL", CmdMul)                                                                       \
  X("DIV", CmdDiv)                                                                       \
  X("MOD", CmdMod)                                                                       \
  X("INC", CmdInc)                                                                       \
  X("DEC", CmdDec)                                                                       \
  X("RND", CmdRnd)                                                                       \
  X("DEBUG", CmdDebug)                                                                   \
  /* engine/commands/text.cpp: the page and its position */                              \
  X("TEXT", CmdText)                                                                     \
  X("LOCATE", CmdLocate)                                                                 \
  X("WINDOW", CmdWindow)                                                                 \
  X("PAGE", CmdPage)                                                                     \
  X("WRITE", CmdWrite)                                                                   \
  /* engine/commands/text_style.cpp */                                                   \
  X("FONT", CmdFont)                                                                     \
  X("BOLDON", CmdBoldOn)                                                                 \
  X("BOLDOFF", CmdBoldOff)                                                               \
  X("DEFCOLOR", CmdDefColor)                                                             \
  X("SHADE", CmdShade)                                                                   \
  X("SHADECOLOR", CmdShadeColor)                                                         \
  X("SHADEPLACE", CmdShadePlace)                                                         \
  /* engine/commands/cursor.cpp */                                                       \
  X("CURSOR", CmdCursor)                                                                 \
  /* engine/commands/choices.cpp */                                                      \
  X("SELECT", CmdSelect)                                                                 \
  X("TITLE", CmdTitle)                                                                   \
  /* engine/commands/pictures.cpp: background, sprites, archives */                      \
  X("BG", CmdBg)                                                                         \
  X("PLACE", CmdPlace)                                                                   \
  X("PUTSP", CmdPutsp)                                                                   \
  X("DELSP", CmdDelsp)                                                                   \
  X("ARCON", CmdArcon)                                                                   \
  X("ARCOFF", CmdArcoff)                                                                 \
  /* engine/commands/print.cpp: transitions and effects */                               \
  X("PRINT", CmdPrint)                                                                   \
  X("MOSAICOUT", CmdMosaicout)                                                           \
  X("QUAKEX", CmdQuakex)                                                                 \
  X("QUAKEY", CmdQuakey)                                                                 \
  X("ZOOM", CmdZoom)                                                                     \
  /* engine/commands/filters.cpp */                                                      \
  X("MONO", CmdMono)                                                                     \
  X("MONOCRO", CmdMonocro)                                                               \
  X("MONOOFF", CmdMonooff)                                                               \
  X("NEGA", CmdNega)                                                                     \
  X("TRANSPARENT", CmdTransparent)                                                       \
  X("TRANSRANGE", CmdTransrange)                                                         \
  /* engine/commands/media.cpp: music, sound and movies */                               \
  X("MEDIA", CmdMedia)                                                                   \
  X("CD", CmdCd)                                                                         \
  X("MIDI", CmdMidi)                                                                     \
  X("WAVE", CmdWave)                                                                     \
  X("BGWAVE", CmdBgwave)                                                                 \
  X("BGSTOP", CmdBgstop)                                                                 \
  X("STOP", CmdStop)                                                                     \
  X("FADEON", CmdFadeon)                                                                 \
  X("FADEOFF", CmdFadeoff)                                                               \
  X("LOOP", CmdLoop)                                                                     \
  X("AVI", CmdAvi)                                                                       \
  X("STOPAVI", CmdStopavi)                                                               \
  /* engine/commands/save.cpp */                                                         \
  X("SAVE", CmdSave)                                                                     \
  X("LOAD", CmdLoad)

#define TWD3_DECLARE_COMMAND(keyword, handler) Flow handler(Engine& e);
TWD3_COMMANDS(TWD3_DECLARE_COMMAND)
#undef TWD3_DECLARE_COMMAND

// The handler of a keyword, or nullptr for an unknown one.
CommandHandler FindCommand(std::string_view keyword);
// Every keyword, in the order of the list above.
#define TWD3_COMMAND_KEYWORD(keyword, handler) std::string_view(keyword),
inline constexpr std::string_view kCommandKeywords[] = {TWD3_COMMANDS(TWD3_COMMAND_KEYWORD)};
#undef TWD3_COMMAND_KEYWORD

}  // namespace twd3
