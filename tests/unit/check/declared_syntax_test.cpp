// The commands' declared parameters (engine/command_table.h) against the game's handlers. For
// every form of every command, statements are written from the declaration: well-formed ones
// (commas or blanks between the parameters, numbers as digits or as variables), and ones with
// one thing wrong (a parameter left out, of another kind, a value out of range, one too many, a
// comma where only blanks may stand). Each is played in-process: the game must run the
// well-formed ones without a script error and stop on the others at the statement. The checker,
// which reads statements through the same declaration, must find an error exactly where the game
// stops (the one difference, a jump that leaves its line unread, is said below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/checker.h"
#include "engine/command_table.h"
#include "support/game_run.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

// The files a file parameter names, present in every game.
std::string FileFor(FileKind kind) {
  switch (kind) {
    case FileKind::kPicture:
      return "PIC.BMP";
    case FileKind::kSound:
      return "SND.WAV";
    case FileKind::kMidi:
      return "MUS.MID";
    case FileKind::kMovie:
      return "MOV.AVI";
    case FileKind::kArchive:
      return "ARC.ZIP";
    case FileKind::kNone:
      break;
  }
  return "";
}

// What a command needs before it so that it takes its path in the game below. A command that
// may jump is made to jump, so that its label is looked up: the label of a jump not taken is
// never read (an option not chosen, a trap that does not fire), and neither is the rest of the
// line of a jump taken. LOAD, which may jump too, finds no slot: it reads the end of its line and
// goes on.
struct Setup {
  const char* before = "";
  bool jumps = false;
};
const std::map<std::string_view, Setup> kSetups = {
    {"IF", {"", true}},         // IF 1 == 1 holds
    {"ON", {"SET 0\n", true}},  // flag 0 set
    {"OFF", {"", true}},        // flag 0 clear
};

// One parameter as a statement writes it.
struct Piece {
  const Param* param = nullptr;
  std::string text;
  // What stands before it; for the first, the blank after the keyword.
  std::string gap;
};

struct Statement {
  std::vector<Piece> pieces;
  std::string before;  // lines the statement needs before it

  std::string Text(std::string_view keyword) const {
    std::string text(keyword);
    for (const Piece& piece : pieces) text += piece.gap + piece.text;
    return text;
  }
};

struct Variant {
  std::string what;
  std::string statement;
  std::string before;
  bool stops = false;        // the game stops with a script error
  bool checkerErrs = false;  // the checker reports an error
  bool missing = false;      // a parameter left out: the game may notice on the next line
};

// The word or number that tells a command's forms apart (TEXT CLEAR, PRINT 8, d).
bool IsSelector(const CommandSyntax& command, const Form& form, size_t index) {
  if (command.forms.size() == 1 || index != 0 || form.headCount == 0) return false;
  const Param& p = form.head[0];
  return p.kind == ParamKind::kWord || (p.kind == ParamKind::kNumber && p.literal);
}

std::string WellFormed(const Param& p, int& newVariables) {
  switch (p.kind) {
    case ParamKind::kNumber:
      if (p.literal) return std::string(p.name);
      return std::to_string(p.ranged ? p.range.min : 1);
    case ParamKind::kVariable:
      return "$V";
    case ParamKind::kNewVariable:
      return "$N" + std::to_string(newVariables++);
    case ParamKind::kString:
      return "\"" + (p.file == FileKind::kNone ? std::string("あ") : FileFor(p.file)) + "\"";
    case ParamKind::kLabel:
      return "*TARGET";
    case ParamKind::kWord:
      return std::string(p.name);
    case ParamKind::kComparison:
      return "==";
    case ParamKind::kColour:
      return "#102030";
    case ParamKind::kAnyWord:
      return "X";
  }
  return "";
}

// A word of another kind in the parameter's place.
std::string WrongKind(const Param& p) {
  switch (p.kind) {
    case ParamKind::kNumber:
      return "X";
    case ParamKind::kVariable:
    case ParamKind::kString:
      return "1";
    case ParamKind::kComparison:
      return "=";
    case ParamKind::kColour:
      return "#12345";
    default:
      return "X";
  }
}

// The form written well: its group as often as its count says (SELECT 2 gives two pairs), or
// `commaRepeats` times after commas.
Statement Write(const Form& form, int commaRepeats) {
  Statement s;
  int newVariables = 0;
  auto add = [&](const Param& p, std::string gap) {
    if (s.pieces.empty()) gap = " ";
    s.pieces.push_back({&p, WellFormed(p, newVariables), gap});
  };
  for (const Param& p : form.Head()) add(p, p.gap == Gap::kBlanks ? " " : ", ");
  int repeats = 0;
  if (form.repeat == Repeat::kCounted) {
    for (const Param& p : form.Head()) {
      if (p.role == Role::kRepeatCount) repeats = p.range.min;
    }
  } else if (form.repeat == Repeat::kWhileCommas) {
    repeats = commaRepeats;
  }
  for (int i = 0; i < repeats; ++i) {
    for (const Param& p : form.Group()) add(p, p.gap == Gap::kBlanks ? " " : ", ");
  }
  return s;
}

std::vector<Variant> Variants(const CommandSyntax& command, const Form& form) {
  const std::string_view k = command.keyword;
  const auto setup = kSetups.find(k);
  const bool jumps = setup != kSetups.end() && setup->second.jumps;
  const std::string before = setup != kSetups.end() ? setup->second.before : "";
  std::vector<Variant> out;
  auto add = [&](std::string what, const Statement& s, bool stops, bool checkerErrs,
                 bool missing = false) {
    out.push_back({std::move(what), s.Text(k), before + s.before, stops, checkerErrs, missing});
  };
  const Statement well = Write(form, 1);
  // The tolerated forms are taken and ignored: the checker warns.
  add("well-formed", well, false, false);
  if (form.repeat == Repeat::kWhileCommas)
    add("well-formed, no repeat", Write(form, 0), false, false);

  // DEFINE's names keep their commas.
  Statement blanks = well;
  bool changed = false;
  for (size_t i = 1; i < blanks.pieces.size(); ++i) {
    if (blanks.pieces[i].gap == ", " &&
        !(form.repeat == Repeat::kWhileCommas && i >= form.headCount)) {
      blanks.pieces[i].gap = " ";
      changed = true;
    }
  }
  if (changed) add("blanks between the parameters", blanks, false, false);

  Statement variables = well;
  int numbers = 0;
  for (Piece& piece : variables.pieces) {
    if (piece.param->kind != ParamKind::kNumber || piece.param->literal) continue;
    const std::string name = "$P" + std::to_string(numbers++);
    variables.before += "MOV " + name + ", " + piece.text + "\n";
    piece.text = name;
  }
  if (numbers > 0) add("numbers as variables", variables, false, false);

  // One thing wrong at a time; the group's first repeat stands for every repeat, since only
  // the first option is chosen.
  const Statement minimal = Write(form, 0);
  const size_t varied = std::min<size_t>(minimal.pieces.size(), form.headCount + form.groupCount);
  for (size_t i = 0; i < varied; ++i) {
    const Piece& piece = minimal.pieces[i];
    const Param& p = *piece.param;
    const bool selector = IsSelector(command, form, i);
    // Taking out the word or number that chooses a form leaves another statement; the wrong word
    // below covers it.
    if (!selector && !form.tolerated) {
      Statement s = minimal;
      s.pieces.erase(s.pieces.begin() + i);
      if (i == 0 && !s.pieces.empty()) s.pieces[0].gap = " ";
      add("parameter " + std::to_string(i + 1) + " left out", s, true, true, true);
    }
    if (p.kind != ParamKind::kAnyWord) {
      Statement s = minimal;
      s.pieces[i].text = WrongKind(p);
      // A command with a tolerated form takes any word where its words stand.
      bool tolerated = false;
      for (const Form& f : command.forms) tolerated = tolerated || (selector && f.tolerated);
      add("parameter " + std::to_string(i + 1) + " of another kind", s, !tolerated, !tolerated);
    }
    if (p.ranged && !p.literal) {
      for (int64_t value : {int64_t{p.range.min} - 1, int64_t{p.range.max} + 1}) {
        Statement s = minimal;
        s.pieces[i].text = std::to_string(value);
        add("parameter " + std::to_string(i + 1) + " = " + std::to_string(value), s, p.range.stops,
            p.range.stops);
      }
    }
    if (i > 0 && p.gap == Gap::kBlanks) {
      Statement s = minimal;
      s.pieces[i].gap = ",";
      add("a comma before parameter " + std::to_string(i + 1), s, true, true);
    }
  }
  if (form.repeat == Repeat::kWhileCommas) {
    Statement s = well;
    s.pieces.back().gap = " ";
    add("a repeat without its comma", s, true, true);
    s = well;
    s.pieces.back().text = "";
    add("nothing after the comma", s, true, true, true);
  }
  // The rest of the line is read unless the statement leaves it: a jump (GOTO, RETURN, END),
  // QUIT, and a conditional jump that is taken, which the checker does not count on.
  Statement extra = well;
  extra.pieces.push_back({nullptr, "1", " "});
  const bool readsEnd = !(command.traits & kLeavesLine);
  add("one parameter too many", extra, readsEnd && !((command.traits & kMayJump) && jumps),
      readsEnd);
  return out;
}

// The game every variant is played in: the statement is called (so that RETURN has somewhere to
// go back to) and followed by a line no parameter reader takes whole, so that a statement that
// is short of a parameter cannot find it there.
constexpr int kStatementLine = 6;
std::string Scenario(const Variant& v) {
  return "*START\n"
         "DEFINE $V, $P0, $P1, $P2, $P3, $P4\n" +
         v.before + "GOSUB *CALL\nGOTO *TARGET\n*CALL\n" + v.statement +
         "\nCAPTION \"NEXT\"\n"
         "*TARGET\n"
         "CAPTION \"DONE\"\n"
         "*HOLD\n"
         "CLICK\n"
         "GOTO *HOLD\n";
}

int LineOf(const Variant& v) {
  int line = kStatementLine;
  for (char c : v.before) line += c == '\n';
  return line;
}

struct Outcome {
  bool stopped = false;
  int errorLine = 0;
  int errorColumn = 0;
  std::string error;
};

// The columns of the checker's errors on each line.
using ErrorColumns = std::map<int, std::vector<int>>;

Outcome Play(const Variant& v, bool& checkerErrs, ErrorColumns& columns) {
  test::GameRun run({{"0.txt", Scenario(v)}}, false);
  const std::vector<uint8_t> picture = testing::BmpOf(testing::Solid(640, 480, {10, 20, 30}));
  run.WriteRaw("PIC.BMP", std::string(picture.begin(), picture.end()));
  for (FileKind kind : {FileKind::kSound, FileKind::kMidi, FileKind::kMovie, FileKind::kArchive}) {
    run.WriteRaw(FileFor(kind), "not much");
  }
  GameFolder folder(run.Dir());
  const CheckResult checked = CheckGame(folder);
  checkerErrs = checked.errors > 0;
  for (const Diagnostic& d : checked.diagnostics) {
    if (d.severity == Diagnostic::Severity::kError) columns[d.line].push_back(d.column);
  }
  run.Start();
  run.Advance(1000);
  // The click answers a wait, chooses SELECT's first option and the title's first entry, and
  // fires a trap.
  if (!run.Closed()) {
    run.App().OnMouseMove(40, 26);
    run.Click();
    run.Advance(1000);
  }
  Outcome o;
  o.stopped = run.App().EndedByScriptError();
  // "0.txt:LINE:COL: error: MESSAGE"
  std::istringstream warnings(run.Warnings());
  for (std::string line; std::getline(warnings, line);) {
    int row = 0, column = 0, end = 0;
    if (std::sscanf(line.c_str(), "0.txt:%d:%d: error: %n", &row, &column, &end) == 2 && end > 0) {
      o.errorLine = row;
      o.errorColumn = column;
      o.error = line.substr(end);
      break;
    }
  }
  return o;
}

class DeclaredSyntax : public ::testing::TestWithParam<std::string_view> {};

TEST_P(DeclaredSyntax, TheGameTakesWhatTheDeclarationSays) {
  const CommandSyntax* command = FindSyntax(GetParam());
  ASSERT_NE(command, nullptr);
  for (const Form& form : command->forms) {
    for (const Variant& v : Variants(*command, form)) {
      SCOPED_TRACE(v.what + ": " + v.statement);
      bool checkerErrs = false;
      ErrorColumns columns;
      const Outcome o = Play(v, checkerErrs, columns);
      EXPECT_EQ(o.stopped, v.stops) << o.error;
      EXPECT_EQ(checkerErrs, v.checkerErrs);
      if (o.stopped && v.stops) {
        // A statement short of a parameter is noticed where the readers look for it: the line
        // after.
        const int line = LineOf(v);
        EXPECT_TRUE(o.errorLine == line || (v.missing && o.errorLine == line + 1))
            << "the error is at line " << o.errorLine << ": " << o.error;
        // The checker says it at the same column of that line.
        // (A parameter left out is noticed where the game's reader looks instead.)
        if (checkerErrs && o.errorLine == line && !v.missing) {
          const std::vector<int>& at = columns[line];
          EXPECT_NE(std::find(at.begin(), at.end(), o.errorColumn), at.end())
              << "the game says column " << o.errorColumn << ": " << o.error;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, DeclaredSyntax, ::testing::ValuesIn(kCommandKeywords),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace twd3
