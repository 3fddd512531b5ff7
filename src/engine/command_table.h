#pragma once

#include <string_view>

#include "engine/command_syntax.h"
#include "script/flow.h"

namespace twd3 {

class Engine;

using CommandHandler = Flow (*)(Engine&);

// Every script keyword, its handler, what the statement does to the reading around it
// (engine/command_syntax.h) and the ways its parameters are written, grouped by the file the
// handler lives in: one list from which the declarations, the lookup table and the syntax the
// checker and the language reference read are built.
#define TWD3_COMMANDS(X)                                                                          \
  /* engine/commands/flow.cpp: jumps, calls, flags, waits, the trap, caption and quit */          \
  X("GOTO", CmdGoto, kJumps, Form(Label()))                                                       \
  X("GOSUB", CmdGosub, kGoesOn, Form(Label()))                                                    \
  X("RETURN", CmdReturn, kJumps, Form())                                                          \
  X("IF", CmdIf, kMayJump,                                                                        \
    Form(Number("a"), Comparison().AfterBlanks(), Number("b").AfterBlanks(),                      \
         Word("THEN").AfterBlanks(), Label().AfterBlanks()))                                      \
  X("END", CmdEnd, kJumps, Form())                                                                \
  X("ON", CmdOn, kMayJump, Form(Flag(), Label().AfterBlanks()))                                   \
  X("OFF", CmdOff, kMayJump, Form(Flag(), Label().AfterBlanks()))                                 \
  X("SET", CmdSet, kGoesOn, Form(Flag()))                                                         \
  X("RESET", CmdReset, kGoesOn,                                                                   \
    Form(Number("n").In(                                                                          \
        -1, 99, "flag %d does not exist; the global flags are 0 to 99, and -1 is all of them")))  \
  X("CLICK", CmdClick, kGoesOn, Form())                                                           \
  X("WAIT", CmdWait, kGoesOn, Form(Number("n")))                                                  \
  X("DELAY", CmdDelay, kGoesOn, Form(Number("n")))                                                \
  X("RESETTIMER", CmdResetTimer, kGoesOn, Form())                                                 \
  X("WAITTIMER", CmdWaitTimer, kGoesOn, Form(Number("n")))                                        \
  X("TRAP", CmdTrap, kGoesOn, Form(Label()), Form(Word("VOID")), Form(Word("OFF")))               \
  X("CAPTION", CmdCaption, kGoesOn, Form(String("text")))                                         \
  X("QUIT", CmdQuit, kJumps, Form())                                                              \
  /* engine/commands/variables.cpp */                                                             \
  X("DEFINE", CmdDefine, kGoesOn, Form(NewVariable("$a")).RepeatedAfterCommas(NewVariable("$b"))) \
  X("MOV", CmdMov, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("ADD", CmdAdd, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("SUB", CmdSub, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("MUL", CmdMul, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("DIV", CmdDiv, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("MOD", CmdMod, kGoesOn, Form(Variable("$v"), Number("n")))                                    \
  X("INC", CmdInc, kGoesOn, Form(Variable("$v")))                                                 \
  X("DEC", CmdDec, kGoesOn, Form(Variable("$v")))                                                 \
  X("RND", CmdRnd, kGoesOn, Form(Variable("$v"), Number("lo"), Number("hi")))                     \
  X("DEBUG", CmdDebug, kGoesOn, Form())                                                           \
  /* engine/commands/text.cpp: the page and its position */                                       \
  X("TEXT", CmdText, kClearsPage, Form(Word("CLEAR")), Form(Word("OFF")))                         \
  X("LOCATE", CmdLocate, kGoesOn,                                                                 \
    Form(Number("col").As(Role::kTextColumn), Number("row").As(Role::kTextRow)))                  \
  X("WINDOW", CmdWindow, kGoesOn,                                                                 \
    Form(Number("left"), Number("top"), Number("right"), Number("bottom")))                       \
  X("PAGE", CmdPage, kClearsPage,                                                                 \
    Form(Number("x"), Number("y"), Number("cols").As(Role::kPageColumns),                         \
         Number("rows").As(Role::kPageRows)))                                                     \
  X("WRITE", CmdWrite, kGoesOn, Form(Number("x"), Number("y"), String("字")))                     \
  /* engine/commands/text_style.cpp */                                                            \
  X("FONT", CmdFont, kGoesOn,                                                                     \
    Form(Number("w"), Number("h"), Number("gapx"), Number("gapy"), String("face")))               \
  X("BOLDON", CmdBoldOn, kGoesOn, Form(Number("n")))                                              \
  X("BOLDOFF", CmdBoldOff, kGoesOn, Form())                                                       \
  X("DEFCOLOR", CmdDefColor, kGoesOn, Form(Number("hi"), Number("normal"), Number("empty")))      \
  X("SHADE", CmdShade, kGoesOn, Form(Word("ON")), Form(Word("OFF")), Form(AnyWord()).Tolerated()) \
  X("SHADECOLOR", CmdShadeColor, kGoesOn, Form(Number("n")))                                      \
  X("SHADEPLACE", CmdShadePlace, kGoesOn, Form(Number("dx"), Number("dy")))                       \
  /* engine/commands/cursor.cpp */                                                                \
  X("CURSOR", CmdCursor, kGoesOn,                                                                 \
    Form(Number("n").Heeds(0, 1,                                                                  \
                           "there is no cursor %d: CURSOR 0 and CURSOR 1 change the cursors, "    \
                           "another number nothing"),                                             \
         File("file", FileKind::kPicture)))                                                       \
  /* engine/commands/choices.cpp */                                                               \
  X("SELECT", CmdSelect, kNeverGoesOn,                                                            \
    Form(Number("n").As(Role::kRepeatCount).In(2, 9, "SELECT offers 2 to 9 options"))             \
        .Repeated(String("text"), Label()))                                                       \
  X("TITLE", CmdTitle, kGoesOn, Form())                                                           \
  /* engine/commands/pictures.cpp: background, sprites, archives */                               \
  X("BG", CmdBg, kGoesOn, Form(File("file", FileKind::kPicture)), Form(Word("BLACK")),            \
    Form(Word("WHITE")), Form(Colour()))                                                          \
  X("PLACE", CmdPlace, kGoesOn,                                                                   \
    Form(Slot(), Across("left"), Down("top"), Across("right"), Down("bottom")))                   \
  X("PUTSP", CmdPutsp, kGoesOn, Form(Slot(), File("file", FileKind::kPicture)))                   \
  X("DELSP", CmdDelsp, kGoesOn,                                                                   \
    Form(Number("n").In(                                                                          \
        -1, 9, "sprite slot %d does not exist; the slots are 0 to 9, and -1 is all of them")))    \
  X("ARCON", CmdArcon, kGoesOn, Form(File("archive", FileKind::kArchive)))                        \
  X("ARCOFF", CmdArcoff, kEndsArchive, Form())                                                    \
  /* engine/commands/print.cpp: transitions and effects */                                        \
  X("PRINT", CmdPrint, kGoesOn,                                                                   \
    Form(Number("n").In(0, 8, "there is no transition %d; PRINT's transitions are 0 to 8")),      \
    Form(Literal(8, "8"), Number("d")))                                                           \
  X("MOSAICOUT", CmdMosaicout, kGoesOn, Form())                                                   \
  X("QUAKEX", CmdQuakex, kGoesOn, Form(Number("n")))                                              \
  X("QUAKEY", CmdQuakey, kGoesOn, Form(Number("n")))                                              \
  X("ZOOM", CmdZoom, kGoesOn,                                                                     \
    Form(Number("x").In(0, 9, "ZOOM's grid is 0 to 9 each way, not %d"),                          \
         Number("y").In(0, 9, "ZOOM's grid is 0 to 9 each way, not %d")))                         \
  /* engine/commands/filters.cpp */                                                               \
  X("MONO", CmdMono, kGoesOn, Form())                                                             \
  X("MONOCRO", CmdMonocro, kGoesOn, Form(Colour()))                                               \
  X("MONOOFF", CmdMonooff, kGoesOn, Form())                                                       \
  X("NEGA", CmdNega, kGoesOn, Form())                                                             \
  X("TRANSPARENT", CmdTransparent, kGoesOn, Form(Number("r"), Number("g"), Number("b")))          \
  X("TRANSRANGE", CmdTransrange, kGoesOn, Form(Number("n")))                                      \
  /* engine/commands/media.cpp: music, sound and movies */                                        \
  X("MEDIA", CmdMedia, kGoesOn, Form(Word("MIDI")), Form(Word("CD")), Form(Word("NONE")))         \
  X("CD", CmdCd, kGoesOn, Form(Number("n")))                                                      \
  X("MIDI", CmdMidi, kGoesOn, Form(File("file", FileKind::kMidi)))                                \
  X("WAVE", CmdWave, kGoesOn, Form(File("file", FileKind::kSound)))                               \
  X("BGWAVE", CmdBgwave, kGoesOn, Form(File("file", FileKind::kSound)))                           \
  X("BGSTOP", CmdBgstop, kGoesOn, Form())                                                         \
  X("STOP", CmdStop, kGoesOn, Form())                                                             \
  X("FADEON", CmdFadeon, kGoesOn, Form(Number("n")))                                              \
  X("FADEOFF", CmdFadeoff, kGoesOn, Form())                                                       \
  X("LOOP", CmdLoop, kGoesOn, Form(Word("ON")), Form(Word("OFF")), Form(AnyWord()).Tolerated())   \
  X("AVI", CmdAvi, kGoesOn, Form(File("file", FileKind::kMovie)))                                 \
  X("STOPAVI", CmdStopavi, kGoesOn, Form())                                                       \
  /* engine/commands/save.cpp */                                                                  \
  X("SAVE", CmdSave, kGoesOn, Form(Number("n")))                                                  \
  X("LOAD", CmdLoad, kMayJump, Form(Number("n")))

#define TWD3_DECLARE_COMMAND(keyword, handler, ...) Flow handler(Engine& e);
TWD3_COMMANDS(TWD3_DECLARE_COMMAND)
#undef TWD3_DECLARE_COMMAND

// The handler of a keyword, or nullptr for an unknown one.
CommandHandler FindCommand(std::string_view keyword);
// Every keyword, in the order of the list above.
#define TWD3_COMMAND_KEYWORD(keyword, handler, ...) std::string_view(keyword),
inline constexpr std::string_view kCommandKeywords[] = {TWD3_COMMANDS(TWD3_COMMAND_KEYWORD)};
#undef TWD3_COMMAND_KEYWORD

}  // namespace twd3
