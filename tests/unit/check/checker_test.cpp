// twd3-check's analysis over small broken games, one mistake each, with the exact lines it
// reports (the source and caret lines left out).
#include "check/checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/diagnostics_json.h"
#include "check/rules.h"
#include "engine/command_table.h"
#include "support/game_run.h"
#include "unit/check/check_case.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

using Case = test::CheckCase;
using test::Headlines;

// Expected lines must match in full, so a game must not bring in a second report by accident: many
// cases with a click wait hold an empty cursor0.bmp, whose presence keeps no-cursor quiet. Columns
// count characters, not bytes: in MissingChoiceTarget five Japanese characters stand before *NO,
// which is at column 26 and would be at 31 in Shift_JIS bytes. In PageOverflowsOnAStraightPath the
// page has two rows, and the report is at 4:4, the line end after the second text line, because
// that line end is what asks for a third row. An empty list means the checker must stay silent.
const Case kCases[] = {
    {"UnknownCommand",
     {{"0.txt", "*START\nWAITT 5\nEND\n"}},
     {"0.txt:2:1: error: unknown command 'WAITT' [unknown-command]",
      "0.txt:2:1: note: did you mean 'WAIT'?"}},
    {"MisspeltCommandBeforeAString",
     {{"0.txt", "*START\nCAPTON \"デモ\"\nEND\n"}},
     {"0.txt:2:1: error: unknown command 'CAPTON' [unknown-command]",
      "0.txt:2:1: note: did you mean 'CAPTION'?"}},
    {"LabelDefinedTwice",
     {{"0.txt", "*START\n*AGAIN\nWAIT 1\n*AGAIN\nGOTO *AGAIN\n"}},
     {"0.txt:4:1: warning: label *AGAIN is defined again; every jump goes to the first one "
      "[duplicate-label]",
      "0.txt:2:1: note: the first definition"}},
    {"MissingJumpTarget",
     {{"0.txt", "*START\nGOTO *NEXT\n"}, {"1.txt", "*NEST\nEND\n"}},
     {"0.txt:2:6: error: no label *NEXT [missing-label]", "1.txt:1:1: note: did you mean '*NEST'?",
      "1.txt:1:1: warning: no jump reaches label *NEST [unused-label]"}},
    {"MissingCallTarget",
     {{"0.txt", "*START\nGOSUB *SUB\nEND\n"}},
     {"0.txt:2:7: error: no label *SUB [missing-label]"}},
    {"MissingChoiceTarget",
     {{"0.txt", "*START\nSELECT 2,\"はい\",*YES,\"いいえ\",*NO\n*YES\nEND\n"}},
     {"0.txt:2:26: error: no label *NO [missing-label]"}},
    {"MissingFlagJumpTargets",
     {{"0.txt", "*START\nON 3 *LIT\nOFF 3 *DARK\nEND\n"}},
     {"0.txt:2:6: error: no label *LIT [missing-label]",
      "0.txt:3:7: error: no label *DARK [missing-label]"}},
    {"MissingTrapTarget",
     {{"0.txt", "*START\nTRAP *SKIP\nEND\n"}},
     {"0.txt:2:6: error: no label *SKIP [missing-label]"}},
    // Games that stop at their start.
    {"EmptyScenario",
     {{"0.txt", ""}},
     {"0.txt: error: the scenario is empty, so the game cannot start: it begins at label *START "
      "[missing-start]"}},
    {"NoStartLabel",
     {{"0.txt", "*BEGIN\nEND\n"}},
     {"0.txt: error: no label *START, so the game cannot start: it begins there [missing-start]",
      "0.txt:1:1: warning: no jump reaches label *BEGIN [unused-label]"}},
    {"LabelNoJumpReaches",
     {{"0.txt", "*START\nWAIT 1\n*LOST\nEND\n"}},
     {"0.txt:3:1: warning: no jump reaches label *LOST [unused-label]"}},
    {"MissingPicture",
     {{"0.txt", "*START\nBG \"Sky.png\"\nPRINT 0\nEND\n"}},
     {"0.txt:2:4: error: no picture \"Sky.png\" in the game folder [missing-file]"}},
    {"MissingSound",
     {{"0.txt", "*START\nWAVE \"door.wav\"\nEND\n"}},
     {"0.txt:2:6: error: no sound \"door.wav\" in the game folder [missing-file]"}},
    {"FoundOnlyByIgnoringCase",
     {{"0.txt", "*START\nMIDI \"song.mid\"\nEND\n"}, {"Song.MID", ""}},
     {"0.txt:2:6: warning: \"song.mid\" is found only by ignoring case: the file is "
      "\"Song.MID\" [case-only-match]"}},
    {"ShortOfANumber",
     {{"0.txt", "*START\nPLACE 0,240,150,399\nPRINT 0\nEND\n"}},
     {"0.txt:2:1: error: PLACE takes 5 numbers, this statement has 4 [missing-parameter]"}},
    {"ShortOfAPairOfTheGroup",
     {{"0.txt", "*START\nSELECT 3,\"はい\",*YES,\"いいえ\",*NO\n*YES\n*NO\nEND\n"}},
     {"0.txt:2:1: error: SELECT takes a number and 3 pairs of a string and a label, this "
      "statement has 5 [missing-parameter]"}},
    {"OneTooMany",
     {{"0.txt", "*START\nPRINT 1,5\nCLICK 2\nEND\n"}},
     {"0.txt:2:8: error: PRINT takes a number, this statement has 2 [bad-parameter]",
      "0.txt:3:7: error: CLICK takes no parameters, this statement has 1 [bad-parameter]"}},
    {"ParameterReadFromTheNextLine",
     {{"0.txt", "*START\nSHADE\nON\nEND\n"}},
     {"0.txt:2:1: warning: SHADE takes ON or OFF, this statement has none; the game reads the "
      "rest from the next line [runs-on]"}},
    {"ContinuedAfterAComma", {{"0.txt", "*START\nWINDOW 8,318,\n631,471\nEND\n"}}, {}},
    {"ListWithoutCommas",
     {{"0.txt", "*START\nDEFINE $A $B\nEND\n"}},
     {"0.txt:2:11: error: DEFINE separates its variables with commas: DEFINE $a, $b, … "
      "[bad-parameter]"}},
    {"WrongKind",
     {{"0.txt", "*START\nWAIT \"10\"\nEND\n"}},
     {"0.txt:2:6: error: a number is expected here [bad-parameter]"}},
    {"CommaWhereOnlyBlanksMayStand",
     {{"0.txt", "*START\nON 3,*LIT\n*LIT\nEND\n"}},
     {"0.txt:2:5: error: no comma may stand here: the statement is written ON n *LABEL "
      "[bad-parameter]",
      "0.txt:3:1: warning: no jump reaches label *LIT [unused-label]"}},
    {"WordOfNoForm",
     {{"0.txt", "*START\nMEDIA MP3\nBG RED\nEND\n"}},
     {"0.txt:2:7: error: MEDIA takes MIDI, CD or NONE [bad-parameter]",
      "0.txt:3:4: error: BG takes a picture in quotes, BLACK, WHITE or #rrggbb [bad-parameter]"}},
    {"ToleratedWord",
     {{"0.txt", "*START\nSHADE BOLD\nLOOP :WAIT 1\nEND\n"}},
     {"0.txt:2:7: warning: SHADE takes ON or OFF; any other word changes nothing [ignored-word]",
      "0.txt:3:6: warning: LOOP takes ON or OFF, this statement has none [ignored-word]"}},
    {"ValuesTheGameRefuses",
     {{"0.txt", "*START\nDELSP 10\nPRINT 9\nCURSOR 2,\"cursor0.bmp\"\nEND\n"}, {"cursor0.bmp", ""}},
     {"0.txt:2:7: error: sprite slot 10 does not exist; the slots are 0 to 9, and -1 is all of "
      "them [out-of-range]",
      "0.txt:3:7: error: there is no transition 9; PRINT's transitions are 0 to 8 [out-of-range]",
      "0.txt:4:8: warning: there is no cursor 2: CURSOR 0 and CURSOR 1 change the cursors, "
      "another number nothing [ignored-value]",
      "0.txt:4:10: warning: the picture \"cursor0.bmp\" cannot be read: it is damaged, in a "
      "format the game does not read, or larger than 8192x8192 [unreadable-picture]",
      "0.txt:4:10: note: the game shows nothing in its place"}},
    {"FlagOutOfRange",
     {{"0.txt", "*START\nSET 100\nRESET -1\nEND\n"}},
     {"0.txt:2:5: error: flag 100 does not exist; the global flags are 0 to 99 [out-of-range]"}},
    {"RunsOffItsEnd",
     {{"0.txt", "*START\n「こんにちは」\\\nWAIT 1\n"}, {"cursor0.bmp", ""}},
     {"0.txt:3:1: error: the scenario can run off its end after this statement; end it with a "
      "jump, END or QUIT [runs-off-end]"}},
    {"TextLineBeginsWithALatinLetter",
     {{"0.txt", "*START\nOh, それは困った。\nEND\n"}},
     {"0.txt:2:1: error: this text line begins with a Latin letter, so it is read as a command "
      "[text-as-command]",
      "0.txt:2:1: note: begin the line with a full-width character, or write the letters "
      "full-width"}},
    {"PageOverflowsOnAStraightPath",
     {{"0.txt", "*START\nPAGE 12,16,19,2\n一行目\n二行目\n三行目\\\nEND\n"}, {"cursor0.bmp", ""}},
     {"0.txt:4:4: error: the page overflows here (2 rows of 19 cells); end a page with \\ or "
      "TEXT CLEAR [page-overflow]",
      "0.txt:3:1: note: this page began here", "0.txt:4:4: note: the game stops here"}},
    // The game counts the position in 64 bits and stops; the checker does the same.
    {"LocateAtTheEndOfTheIntRange",
     {{"0.txt", "*START\nLOCATE 2147483647,2147483647\nあ\nEND\n"}},
     {"0.txt:3:1: error: the page overflows here (13 rows of 19 cells); end a page with \\ or "
      "TEXT CLEAR [page-overflow]",
      "0.txt:3:1: note: the game stops here"}},
    {"BlankLineStartsAPageAndNoCursorPictures",
     {{"0.txt", "*START\nあ\\\n\nい@\nEND\n"}},
     {"0.txt:2:2: warning: the click waits show no cursor: the game folder has neither "
      "cursor0.bmp nor cursor1.bmp [no-cursor]",
      "0.txt:3:1: warning: this blank line starts the page: the page's first row stays empty "
      "[blank-first-row]"}},
    {"PrintThreeAndEightWithATint",
     {{"0.txt", "*START\nMONO\nPRINT 3\nPRINT 8,4\nPRINT 1\nMONOOFF\nPRINT 3\nEND\n"}},
     {"0.txt:3:1: warning: PRINT 3 shows the new picture untinted while the tint is on; the "
      "tint returns with the next picture shown another way [untinted-print]",
      "0.txt:3:1: note: PRINT 0, 1, 2, 4, 5, 6 and 7 show it tinted",
      "0.txt:4:1: warning: PRINT 8 shows the new picture untinted while the tint is on; the "
      "tint returns with the next picture shown another way [untinted-print]",
      "0.txt:4:1: note: PRINT 0, 1, 2, 4, 5, 6 and 7 show it tinted"}},
    {"SwappedLettersInALabel",
     {{"0.txt", "*START\nGOTO *JUGDE\n*JUDGE\nEND\n"}},
     {"0.txt:2:6: error: no label *JUGDE [missing-label]",
      "0.txt:3:1: note: did you mean '*JUDGE'?",
      "0.txt:3:1: warning: no jump reaches label *JUDGE [unused-label]"}},
    {"SwappedLettersInACommand",
     {{"0.txt", "*START\nWIAT 5\nEND\n"}},
     {"0.txt:2:1: error: unknown command 'WIAT' [unknown-command]",
      "0.txt:2:1: note: did you mean 'WAIT'?"}},
    {"SwappedLettersInAFileName",
     {{"0.txt", "*START\nWAVE \"odor.wav\"\nEND\n"}, {"door.wav", ""}},
     {"0.txt:2:6: error: no sound \"odor.wav\" in the game folder [missing-file]",
      "0.txt:2:6: note: did you mean \"door.wav\"?"}},
    {"StringLeftOpen",
     {{"0.txt", "*START\nWAVE \"a.wav\nWAIT 1\nWAVE \"a.wav\"\nEND\n"}, {"a.wav", ""}},
     {"0.txt:2:6: error: the string that starts here is not closed [unclosed-string]",
      "0.txt:4:7: error: unexpected text after the statement's parameters [bad-parameter]"}},
    {"VariableNameRunsIntoTheText",
     {{"0.txt", "*START\nDEFINE $N\n今回で$N回目\nEND\n"}},
     {"0.txt:3:4: error: no DEFINE declares the variable $N回目 [undeclared-variable]",
      "0.txt:3:4: note: a variable's name runs to the next blank, comma or line end: write $N "
      "and a blank"}},
};

// Holds no state, so the cases cannot affect each other through it. Another table of cases needs
// just its own INSTANTIATE_TEST_SUITE_P to run through the same test body.
class CheckerCase : public ::testing::TestWithParam<Case> {};

// CheckedHeadlines builds a new GameRun for the case, writes its files and checks them with the
// default plug-in table and Latin text off. Cases that need another table or Latin text therefore
// have tests of their own further down.
TEST_P(CheckerCase, ReportsExactly) {
  // Comparing whole vectors makes a missing line, an extra one and a changed order all fail. Notes
  // come directly after the diagnostic they belong to, even when they point elsewhere: in
  // MissingJumpTarget the note at 1.txt:1:1 follows the error of 0.txt and precedes the warning of
  // 1.txt.
  EXPECT_EQ(test::CheckedHeadlines(GetParam()), GetParam().expected);
}

// CaseName makes the case's name the last part of the test's name, so names must be unique within
// a table and made of letters, digits and underscores, or GoogleTest refuses them. The order of
// the table is the order of the runs.
INSTANTIATE_TEST_SUITE_P(BrokenGames, CheckerCase, ::testing::ValuesIn(kCases), test::CaseName);

// A half-width character takes the next byte into its cell, whatever it is: an odd one shifts the
// rest of its line. One report a line, at its first cell out of step, with what is drawn there.
const Case kHalfWidthCases[] = {
    {"MidLine",
     {{"0.txt", "*START\n― 終 ―\nEND\n"}},
     {"0.txt:2:2: warning: this half-width ' ' makes one cell with the first byte of '終', so the "
      "cells after it are out of step: the game draws '― I ―' where '― 終 ―' is written "
      "[half-width-out-of-step]",
      "0.txt:2:2: note: write a full-width character here, or a second half-width one"}},
    // The second byte of '　' begins a cell and is obeyed as '@'; the line's second odd one is
    // no second report.
    {"SecondByteReadAsAClickWait",
     {{"0.txt", "*START\n第1話　雪 …x\nEND\n"}, {"cursor0.bmp", ""}},
     {"0.txt:2:2: warning: this half-width '1' makes one cell with the first byte of '話', so the "
      "cells after it are out of step: the game draws '第1b' where '第1話　' is written "
      "[half-width-out-of-step]",
      "0.txt:2:4: note: the second byte of '　' is read as '@': the game waits for a click here",
      "0.txt:2:2: note: write a full-width character here, or a second half-width one"}},
    {"SecondByteReadAsAColour",
     {{"0.txt", "*START\n「Aコーヒー」\nEND\n"}},
     {"0.txt:2:2: warning: this half-width 'A' makes one cell with the first byte of 'コ', so "
      "the cells after it are out of step: the game draws '「AR' where '「Aコー' is written "
      "[half-width-out-of-step]",
      "0.txt:2:4: note: the second byte of 'ー' is read as '[': a colour begins here",
      "0.txt:2:2: note: write a full-width character here, or a second half-width one",
      "0.txt:2:5: error: the colour '[' has no closing ']' on its line [bad-text-code]"}},
    {"GarbledUpToAClickWait",
     {{"0.txt", "*START\n「Yes」@\nEND\n"}, {"cursor0.bmp", ""}},
     {"0.txt:2:4: warning: this half-width 's' makes one cell with the first byte of '」', so "
      "the cells after it are out of step: the game draws '「YESv@' where '「Yes」@' is written "
      "[half-width-out-of-step]",
      "0.txt:2:6: note: the '@' is drawn, not obeyed: the game does not wait for a click here",
      "0.txt:2:4: note: write a full-width character here, or a second half-width one"}},
    {"BeforeAClickWait",
     {{"0.txt", "*START\nＯＫ、abc@\nEND\n"}},
     {"0.txt:2:6: warning: this half-width 'c' makes one cell with the '@' after it, so the '@' "
      "is drawn, not obeyed: the game does not wait for a click here [half-width-out-of-step]",
      "0.txt:2:6: note: write a full-width character here, or a second half-width one"}},
    {"BeforeAPageWait",
     {{"0.txt", "*START\nＯＫ、abc\\\nEND\n"}},
     {"0.txt:2:6: warning: this half-width 'c' makes one cell with the '\\' after it, so the "
      "'\\' is drawn, not obeyed: the game neither waits nor turns the page here "
      "[half-width-out-of-step]",
      "0.txt:2:6: note: write a full-width character here, or a second half-width one"}},
    {"AtTheLineEnd",
     {{"0.txt", "*START\nＯＫ、abc\nです\nEND\n"}},
     {"0.txt:2:6: warning: this half-width 'c' makes one cell with the line end, so the next "
      "line continues on the same row [swallowed-line-end]",
      "0.txt:2:6: note: write a full-width character here, or a second half-width one"}},
    {"AtTheLineEndBeforeAStatement",
     {{"0.txt", "*START\nＯＫ、abc\nWAIT 1\nEND\n"}},
     {"0.txt:2:6: error: this half-width 'c' makes one cell with the line end, so the line end "
      "is drawn as text and the next line is not read as a statement [swallowed-statement]",
      "0.txt:3:1: note: this line is drawn as text: 'WAIT'",
      "0.txt:2:6: note: write a full-width character here, or a second half-width one"}},
    // Out of step from the middle on to the line end: one report, of the line end's rule.
    {"MidLineOnToAStatement",
     {{"0.txt", "*START\nあAい\nWAIT 1\nEND\n"}},
     {"0.txt:2:2: error: this half-width 'A' makes one cell with the first byte of 'い', so the "
      "cells after it are out of step: the game draws 'あA｢' where 'あAい' is written "
      "[swallowed-statement]",
      "0.txt:2:4: note: the line end is drawn too, so the next line continues on the same row",
      "0.txt:3:1: note: this line is drawn as text: 'WAIT'",
      "0.txt:2:2: note: write a full-width character here, or a second half-width one"}},
    {"PairsInStep",
     {{"0.txt", "*START\nDEFINE $N\nＯＫ、ab、\"Hi\"と ｱｲｳｴｵ。ー―　$N [3]、xy\nEND\n"}},
     {}},
    {"Utf8",
     {{"0.txt", "*START\n― 終 ―\nEND\n"}},
     {"0.txt: note: the file is UTF-8, not Shift_JIS; it is converted when the game loads "
      "[utf8-file]",
      "0.txt:2:2: warning: this half-width ' ' makes one cell with the first byte of '終', so the "
      "cells after it are out of step: the game draws '― I ―' where '― 終 ―' is written "
      "[half-width-out-of-step]",
      "0.txt:2:2: note: write a full-width character here, or a second half-width one"},
     true},
    {"SilencedByItsRule",
     {{"0.txt", "*START\n; twd3-check: ignore half-width-out-of-step\n― 終 ―\nEND\n"}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(HalfWidth, CheckerCase, ::testing::ValuesIn(kHalfWidthCases),
                         test::CaseName);

// WriteRaw is used directly because the text must reach the folder as UTF-8, without the
// conversion that the case tables apply by default.
TEST(Checker, Utf8FilesAreNamedAndACharacterWithoutAShiftJisFormIsAnError) {
  test::GameRun game({}, false);
  // The file begins with a byte-order mark, which must not be taken for part of the first line: if
  // it were, *START would no longer be a label at the line's beginning and the list below would
  // hold more than the note.
  game.WriteRaw("0.txt", "\xEF\xBB\xBF*START\n「ようこそ」\\\nGOTO *START\n");
  // The page wait in the script would otherwise bring a no-cursor warning. Being there is enough,
  // and as no statement names the picture, its lack of content is not reported.
  game.WriteRaw("cursor0.bmp", "");
  GameFolder folder(game.Dir());
  EXPECT_EQ(Headlines(CheckGame(folder)),
            std::vector<std::string>{
                "0.txt: note: the file is UTF-8, not Shift_JIS; it is converted when the game "
                "loads [utf8-file]"});
  // The same GameFolder is checked again after its file is replaced, so the second check has to
  // see the new text. The character is at column 7: the opening bracket, four kana and a blank
  // come before it.
  game.WriteRaw("0.txt", "*START\n「ようこそ 😀」\\\nGOTO *START\n");
  // The error is the whole report here; the note about the conversion, expected above, must not
  // accompany it.
  EXPECT_EQ(Headlines(CheckGame(folder)),
            std::vector<std::string>{"0.txt:2:7: error: the UTF-8 file holds '😀', which "
                                     "Shift_JIS (CP932) cannot hold [bad-character]"});
}

// One note for a game written in UTF-8, however many of its files are.
TEST(Checker, Utf8FilesAreOneNoteForTheGame) {
  // The three files have different parts. 0.txt jumps into 1.txt, which shows that labels are
  // shared between files, and 2.txt has a label that nothing jumps to, which shows that the usual
  // checks still run on converted files.
  test::GameRun game({}, false);
  game.WriteRaw("0.txt", "*START\n「ようこそ」\nGOTO *NEXT\n");
  game.WriteRaw("1.txt", "*NEXT\n「また」\nEND\n");
  game.WriteRaw("2.txt", "*LATER\n「さらに」\nEND\n");
  GameFolder folder(game.Dir());
  // The single note is placed at the first file and lists all three by name, with no line or
  // column because it concerns whole files. With one such file the wording differs, as the test
  // before this one expects.
  EXPECT_EQ(Headlines(CheckGame(folder)),
            (std::vector<std::string>{
                "0.txt: note: 3 scenario files are UTF-8, not Shift_JIS (0.txt, 1.txt, 2.txt); "
                "they are converted when the game loads [utf8-file]",
                "2.txt:1:1: warning: no jump reaches label *LATER [unused-label]"}));
}

// "; twd3-check: ignore RULE,…" silences its rules on the next line of its file that is neither
// blank nor a comment, and only there; errors stay, and a name that is no rule is reported.
TEST(Checker, AnIgnoreCommentSilencesItsRulesOnTheNextStatementLine) {
  // The script puts several ignore comments into one file, so that a comment reaching too far, or
  // not far enough, changes the list below.
  test::GameRun game({}, false);
  // The first comment passes over the blank line and the ordinary comment to *QUIET and is used up
  // there, so the first *LOUD is still reported. The second, in capitals, must work as well: it
  // hides the duplicate-label warning of the second *LOUD although its other name is no rule. The
  // third names an error's rule, which earns a warning. The last one has no statement after it in
  // its file.
  game.WriteRaw("0.txt",
                "*START\n"
                "GOTO *END\n"
                "; twd3-check: ignore unused-label\n"
                "\n"
                "; another comment\n"
                "*QUIET\n"
                "*LOUD\n"
                ";TWD3-CHECK: IGNORE duplicate-label, no-such-rule\n"
                "*LOUD\n"
                "; twd3-check: ignore missing-label,unused-label\n"
                "*END\n"
                "GOTO *NOWHERE\n"
                "; twd3-check: ignore unused-label\n");
  // The ignore comment that ends 0.txt must not carry over into the next file, so *LATER has to be
  // reported.
  game.WriteRaw("1.txt", "*LATER\nEND\n");
  GameFolder folder(game.Dir());
  // Reports on the ignore comments themselves give a line but no column, and they stand in script
  // order among the other reports. The missing label of GOTO stays, being an error.
  EXPECT_EQ(Headlines(CheckGame(folder)),
            (std::vector<std::string>{
                "0.txt:7:1: warning: no jump reaches label *LOUD [unused-label]",
                "0.txt:8: warning: no rule is named 'no-such-rule'; twd3-check --list-rules "
                "lists them [unknown-rule]",
                "0.txt:10: warning: 'missing-label' is an error, and an error cannot be "
                "silenced [unknown-rule]",
                "0.txt:12:6: error: no label *NOWHERE [missing-label]",
                "1.txt:1:1: warning: no jump reaches label *LATER [unused-label]"}));
}

// --no-warn drops a rule's warnings and notes everywhere, never an error.
TEST(Checker, SilencedRulesDropWarningsAndNotesOnly) {
  // Tag ties the diagnostic to its rule, which SilenceRules has to go by, since the file is the
  // same for all three. The short, distinct messages then tell which diagnostics are left.
  auto make = [](const Rule& rule, std::string message) {
    Diagnostic d;
    Tag(d, rule);
    d.file = "0.txt";
    d.message = std::move(message);
    return d;
  };
  // One diagnostic of each severity: unused-label is a warning, utf8-file a note and missing-label
  // an error. The list stays unchanged for all the cases, so it is const and copied below.
  const std::vector<Diagnostic> all = {make(RuleNamed("unused-label"), "unused"),
                                       make(RuleNamed("utf8-file"), "utf8"),
                                       make(RuleNamed("missing-label"), "missing")};
  // `rules` is what would be named after --no-warn, and `left` the messages expected afterwards,
  // in order.
  struct Silence {
    std::vector<std::string> rules;
    std::vector<std::string> left;
  };
  // With no names nothing changes. Naming an error's rule or a misspelt one removes nothing and
  // puts a complaint in front of the list. That complaint belongs to the rule unknown-rule, so the
  // last case, which names this rule too, loses the complaint about unused-labels, while the
  // unused-label warning stays: a misspelt name is not matched to the nearest rule.
  const Silence cases[] = {
      {{}, {"unused", "utf8", "missing"}},
      {{"unused-label", "utf8-file"}, {"missing"}},
      {{"missing-label"},
       {"'missing-label' is an error, and an error cannot be silenced", "unused", "utf8",
        "missing"}},
      {{"unused-labels"},
       {"no rule is named 'unused-labels'; twd3-check --list-rules lists them", "unused", "utf8",
        "missing"}},
      {{"unused-labels", "unknown-rule"}, {"unused", "utf8", "missing"}},
  };
  for (const Silence& c : cases) {
    // SilenceRules edits the vector it is given, both removing and adding entries, so each case
    // starts from a fresh copy. Without it, the removals of the second case would spoil the third.
    std::vector<Diagnostic> diagnostics = all;
    SilenceRules(c.rules, diagnostics);
    std::vector<std::string> left;
    for (const Diagnostic& d : diagnostics) left.push_back(d.message);
    // The first rule name labels a failure. The first case has no names, so the list must be
    // tested for being empty before element 0 is read.
    EXPECT_EQ(left, c.left) << (c.rules.empty() ? "" : c.rules[0]);
  }
}

// Every rule has a name of lowercase words and hyphens, given once, and a description.
TEST(Checker, RulesAreNamedOnce) {
  // The set holds views and not copies of the names. That works because the rules in kRules
  // outlive this function.
  std::set<std::string_view> names;
  for (const Rule& rule : kRules) {
    // insert gives false in `second` when the name is already there, which is how a name used
    // twice is found.
    EXPECT_TRUE(names.insert(rule.name).second) << rule.name;
    // Digits are allowed besides lowercase letters and hyphens, for names such as utf8-file.
    // Capitals, blanks and commas would fail; a comma could not be part of a name in an ignore
    // comment, where it separates the names.
    EXPECT_TRUE(std::all_of(rule.name.begin(), rule.name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    })) << rule.name;
    EXPECT_FALSE(rule.description.empty()) << rule.name;
    // The addresses are compared, so FindRule must return the entry of the table itself and not
    // merely an equal one. For the same reason the loop takes `rule` by reference: a copy would
    // have another address and fail.
    EXPECT_EQ(FindRule(rule.name), &rule);
  }
  // An unknown name gives a null pointer, so callers have to test the result before using it.
  EXPECT_EQ(FindRule("no-such-rule"), nullptr);
}

// A keyword the engine knows is never reported as unknown, whatever its parameters.
// Pictures are opened as the game opens them, with twd3.def's plug-in lines.
TEST(Checker, PicturesAreOpenedAsTheGameOpensThem) {
  // The pictures are real files made by the test helpers, because the checker reports on their
  // contents and size as well as on their names.
  test::GameRun game({}, false);
  // BG and PUTSP are mixed on purpose, as the same trouble weighs differently: an unreadable
  // background is an error that stops the game, an unreadable sprite a warning. fine.bmp is the
  // control, a readable background of the right size that must bring no report.
  game.WriteRaw("0.txt",
                "*START\nBG \"small.bmp\"\nBG \"sky.png\"\nBG \"huge.bmp\"\n"
                "PUTSP 0,\"broken.bmp\"\nBG \"fine.bmp\"\nPUTSP 1,\"sky.png\"\nEND\n");
  // WriteRaw takes a string, so the bytes are copied into one by iterators. Going through a C
  // string would cut a picture at its first zero byte.
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    game.WriteRaw(name, std::string(bytes.begin(), bytes.end()));
  };
  write("small.bmp", twd3::testing::BmpOf(twd3::testing::Solid(320, 240, {1, 2, 3})));
  write("fine.bmp", twd3::testing::BmpOf(twd3::testing::Solid(640, 480, {1, 2, 3})));
  write("sky.png", twd3::testing::PngOf(twd3::testing::Solid(640, 480, {1, 2, 3})));
  // The header asks for 100000x100000 pixels while no pixel rows are supplied, so the test never
  // has to build a picture of ten thousand million pixels. The size is far above the limit of
  // 8192x8192 that the expected message names.
  twd3::testing::BmpLayout huge;
  huge.width = 100000;
  huge.height = 100000;
  write("huge.bmp", twd3::testing::MakeBmp(huge));
  // Just the two letters that begin a bitmap file, with no header after them: the name and the
  // first bytes look right, yet there is no picture to read.
  game.WriteRaw("broken.bmp", "BM");
  GameFolder folder(game.Dir());
  // Begins with the quotation mark that closes the file name, since the name is put in front of
  // it. Background and sprite share this wording and differ in severity, rule and note.
  const std::string unreadable =
      "\" cannot be read: it is damaged, in a format the game does not read, or larger than "
      "8192x8192";
  // Holds the position 3:4 of the BG statement. The PUTSP statement with the same picture is at
  // 7:9, so its line is written out separately below.
  const std::string noPlugin =
      "0.txt:3:4: error: the picture \"sky.png\" cannot be loaded: twd3.def has no plug-in line "
      "for .PNG pictures: add the line [PNG=Ifpng.spi] to twd3.def [unloadable-picture]";
  // Both uses of sky.png are reported: the checker does not stop at the first report for a
  // picture, nor at a statement where the game itself would stop.
  EXPECT_EQ(
      Headlines(CheckGame(folder)),
      (std::vector<std::string>{
          "0.txt:2:4: error: the background \"small.bmp\" is 320x240; a background must be "
          "640x480 [background-size]",
          "0.txt:2:4: note: the game stops here", noPlugin,
          "0.txt:4:4: error: the picture \"huge.bmp" + unreadable + " [unreadable-background]",
          "0.txt:4:4: note: the game stops here",
          "0.txt:5:9: warning: the picture \"broken.bmp" + unreadable + " [unreadable-picture]",
          "0.txt:5:9: note: the game shows nothing in its place",
          "0.txt:7:9: error: the picture \"sky.png\" cannot be loaded: twd3.def has no "
          "plug-in line for .PNG pictures: add the line [PNG=Ifpng.spi] to twd3.def "
          "[unloadable-picture]"}));
  // The built-in table has no row for PNG, which is why sky.png failed above. Registering one has
  // the effect of a [PNG=Ifpng.spi] line in twd3.def.
  PluginTable plugins = PluginTable::BuiltIn();
  plugins.Register("PNG", "Ifpng.spi");
  // The other pictures are still at fault, so the report is not empty. The test therefore looks
  // for the name of sky.png alone, which is 640x480 and must be accepted both as background and as
  // sprite.
  for (const std::string& line : Headlines(CheckGame(folder, plugins))) {
    EXPECT_EQ(line.find("sky.png"), std::string::npos) << line;
  }
}

// The keywords come from the engine's own table, so one added there is tested here without a
// change to this test, and fails until the checker knows it.
TEST(Checker, KnowsEveryKeywordOfTheCommandTable) {
  test::GameRun game({}, false);
  GameFolder folder(game.Dir());
  for (std::string_view keyword : kCommandKeywords) {
    // The keyword stands without parameters, and 0.txt is overwritten at each turn. Many
    // statements are then incomplete and are reported for it, so the test looks for the words of
    // the one report that must not appear and ignores the rest.
    game.WriteRaw("0.txt", "*START\n" + std::string(keyword) + "\nEND\n");
    for (const std::string& line : Headlines(CheckGame(folder))) {
      EXPECT_EQ(line.find("unknown command"), std::string::npos) << line;
    }
  }
}

// The script ends in a jump, so no runs-off-end error is added and the missing label is the one
// error counted.
TEST(Checker, ErrorsMakeTheResultFail) {
  test::GameRun game({}, false);
  game.WriteRaw("0.txt", "*START\nGOTO *NOWHERE\n");
  GameFolder folder(game.Dir());
  const CheckResult result = CheckGame(folder);
  EXPECT_EQ(result.errors, 1);
  EXPECT_EQ(result.warnings, 0);
}

TEST(Checker, DemoGameIsClean) {
  // TWD3_SOURCE_DIR has to be defined by the build as the path of the source tree. The test reads
  // the demo game where it lies and not from a copy.
  GameFolder folder(std::filesystem::path(TWD3_SOURCE_DIR) / "games/demo");
  const CheckResult result = CheckGame(folder);
  // Compared before the count, so that a failure prints the reports themselves. It is also the
  // stricter test: a warning or a note fails it too, although neither counts as an error.
  EXPECT_EQ(Headlines(result), std::vector<std::string>{});
  EXPECT_EQ(result.errors, 0);
}

// The severity of `d` is never set, and the expected text says "error": that is the default of a
// Diagnostic.
TEST(Checker, JsonCarriesEveryField) {
  Diagnostic d;
  d.file = "0.txt";
  d.line = 2;
  d.column = 6;
  // The quotation marks here and the tab in the source line below must both come out escaped, or
  // the output would not be valid JSON.
  d.message = "no label *A \"quoted\"";
  d.sourceLine = "GOTO\t*A";
  // Copied before `d` gets its rule and its notes, so the note keeps an empty rule and an empty
  // list of notes, as the expected text shows. Moving this line down would change both.
  Diagnostic note = d;
  note.severity = Diagnostic::Severity::kNote;
  note.message = "did you mean '*B'?";
  d.rule = "missing-label";
  // The vector stores a copy, so the note must be complete by now; later changes to `note` would
  // not reach `d`.
  d.notes.push_back(note);
  EXPECT_EQ(DiagnosticsJson({d}),
            "[\n  {\"file\":\"0.txt\",\"line\":2,\"column\":6,\"severity\":\"error\","
            "\"rule\":\"missing-label\",\"message\":\"no label *A "
            "\\\"quoted\\\"\",\"source\":\"GOTO\\t*A\",\"notes\":["
            "{\"file\":\"0.txt\",\"line\":2,\"column\":6,\"severity\":\"note\",\"rule\":\"\","
            "\"message\":\"did you mean '*B'?\",\"source\":\"GOTO\\t*A\",\"notes\":[]}]}\n]\n");
  // An empty list is written as a pair of brackets on one line, without the line break that
  // otherwise follows the opening one.
  EXPECT_EQ(DiagnosticsJson({}), "[]\n");
}

}  // namespace
}  // namespace twd3

namespace twd3 {
namespace {

TEST(Checker, LatinTextReadsLetterLinesAsTextAndWarnsOfKeywordsWrittenAsProse) {
  test::GameRun game({}, false);
  // The statements in capitals and the lowercase "wait 1" are proper commands and must pass
  // without a warning, while "Wait, what?" and the indented "end 1" read as prose and must be
  // warned of. PAGE leaves two rows of two cells, which the long sentence would overflow if it
  // were measured on the grid.
  game.WriteRaw("0.txt",
                "*START\nHello there, friend.@\nWait, what?@\nWAIT 1\nwait 1\nPAGE 12,16,2,2\n"
                "A line far too long for two rows of two cells each.\\\nTo the/\n  end 1\n"
                "Wait/\nWAIT 1\nGOTO *START\n");
  game.WriteRaw("cursor0.bmp", "");
  GameFolder folder(game.Dir());
  // The last argument turns Latin text on; the built-in plug-in table is passed to get to it, and
  // the script uses no picture. The warning for "end 1" is at column 3, behind the two blanks. No
  // page-overflow may appear for the long sentence.
  EXPECT_EQ(test::Headlines(CheckGame(folder, PluginTable::BuiltIn(), true)),
            (std::vector<std::string>{
                "0.txt:3:1: warning: in Latin text this line still reads as the command WAIT: a "
                "line whose first word is a keyword is a command, not text [latin-command-line]",
                "0.txt:3:1: note: begin the line otherwise, for instance with a quotation mark",
                "0.txt:3:5: error: a number is expected here [bad-parameter]",
                "0.txt:9:3: warning: in Latin text this line still reads as the command END: a "
                "line whose first word is a keyword is a command, not text [latin-command-line]",
                "0.txt:9:3: note: begin the line otherwise, for instance with a quotation mark"}));
  // On the grid the same lines are commands, and the long line overflows its page.
  const std::vector<std::string> grid = test::Headlines(CheckGame(folder));
  // ASSERT ends the test here when the list is empty, as reading grid[0] would then be undefined
  // behaviour. With Latin text off, the first report has to be for the line "Hello there", which
  // begins with a Latin letter.
  ASSERT_FALSE(grid.empty());
  EXPECT_NE(grid[0].find("[text-as-command]"), std::string::npos) << grid[0];
}

}  // namespace
}  // namespace twd3
