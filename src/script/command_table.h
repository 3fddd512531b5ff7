#pragma once

#include <string_view>

namespace twd3 {

class EngineWindow;

// Whether the run goes on with the next statement or returns to the message loop.
enum class Flow { Continue, End };

using CommandHandler = Flow (*)(EngineWindow&);

// Every script keyword and its handler: one list from which the lookup table is built.
#define TWD3_COMMANDS(X)           \
  X("GOTO", CmdGoto)               \
  X("GOSUB", CmdGosub)             \
  X("RETURN", CmdReturn)           \
  X("IF", CmdIf)                   \
  X("END", CmdEnd)                 \
  X("ON", CmdOn)                   \
  X("OFF", CmdOff)                 \
  X("SET", CmdSet)                 \
  X("RESET", CmdReset)             \
  X("CLICK", CmdClick)             \
  X("WAIT", CmdWait)               \
  X("DELAY", CmdDelay)             \
  X("RESETTIMER", CmdResetTimer)   \
  X("WAITTIMER", CmdWaitTimer)     \
  X("TRAP", CmdTrap)               \
  X("CAPTION", CmdCaption)         \
  X("QUIT", CmdQuit)               \
  X("DEFINE", CmdDefine)           \
  X("MOV", CmdMov)                 \
  X("ADD", CmdAdd)                 \
  X("SUB", CmdSub)                 \
  X("MUL", CmdMul)                 \
  X("DIV", CmdDiv)                 \
  X("MOD", CmdMod)                 \
  X("INC", CmdInc)                 \
  X("DEC", CmdDec)                 \
  X("RND", CmdRnd)                 \
  X("DEBUG", CmdDebug)             \
  X("TEXT", CmdText)               \
  X("LOCATE", CmdLocate)           \
  X("FONT", CmdFont)               \
  X("WINDOW", CmdWindow)           \
  X("PAGE", CmdPage)               \
  X("BOLDON", CmdBoldOn)           \
  X("BOLDOFF", CmdBoldOff)         \
  X("DEFCOLOR", CmdDefColor)       \
  X("SHADE", CmdShade)             \
  X("SHADECOLOR", CmdShadeColor)   \
  X("SHADEPLACE", CmdShadePlace)   \
  X("WRITE", CmdWrite)             \
  X("CURSOR", CmdCursor)           \
  X("SELECT", CmdSelect)           \
  X("TITLE", CmdTitle)             \
  X("BG", CmdBg)                   \
  X("PLACE", CmdPlace)             \
  X("PUTSP", CmdPutsp)             \
  X("DELSP", CmdDelsp)             \
  X("PRINT", CmdPrint)             \
  X("MOSAICOUT", CmdMosaicout)     \
  X("QUAKEX", CmdQuakex)           \
  X("QUAKEY", CmdQuakey)           \
  X("ZOOM", CmdZoom)               \
  X("ARCON", CmdArcon)             \
  X("ARCOFF", CmdArcoff)           \
  X("MONO", CmdMono)               \
  X("MONOCRO", CmdMonocro)         \
  X("MONOOFF", CmdMonooff)         \
  X("NEGA", CmdNega)               \
  X("TRANSPARENT", CmdTransparent) \
  X("TRANSRANGE", CmdTransrange)

#define TWD3_DECLARE_COMMAND(keyword, handler) Flow handler(EngineWindow& w);
TWD3_COMMANDS(TWD3_DECLARE_COMMAND)
#undef TWD3_DECLARE_COMMAND

// The handler of a keyword, or nullptr for an unknown one.
CommandHandler FindCommand(std::string_view keyword);

}  // namespace twd3
