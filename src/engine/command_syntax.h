#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace twd3 {

// The parameters of the script's commands, declared once beside their handlers in
// engine/command_table.h. The checker reads every statement through them and the language
// reference's syntax column is written from them (FormText); a test holds the engine's handlers
// to them.

// What one parameter is, as the readers of script/params.h take it.
enum class ParamKind : uint8_t {
  kNumber,       // a decimal integer or a $variable
  kVariable,     // $NAME: a declared variable the command changes
  kNewVariable,  // $NAME: a variable the command declares
  kString,       // "text", in double quotes
  kLabel,        // *NAME: looked up when the command jumps to it
  kWord,         // exactly the word `name` (CLEAR, THEN)
  kComparison,   // ==, !=, >, <, >= or <=
  kColour,       // #rrggbb: a word of seven bytes
  kAnyWord,      // any word (the tolerated forms)
};

// What stands between a parameter and the one before it.
enum class Gap : uint8_t {
  kSeparators,  // commas, blanks or line ends, in any number
  kBlanks,      // blanks or line ends only: a comma there is read as part of the parameter
};

// The file a string names: the game looks for it in its folder (pictures in the archive while
// one is on).
enum class FileKind : uint8_t { kNone, kPicture, kSound, kMidi, kMovie, kArchive };

// What a number is to the statements after it.
enum class Role : uint8_t {
  kNone,
  kRepeatCount,  // how many times the form's group follows
  kTextColumn,   // the text position
  kTextRow,
  kPageColumns,  // the text grid
  kPageRows,
};

// The values a number may take.
struct ValueRange {
  int32_t min = 0;
  int32_t max = 0;
  // The game stops on a value outside; otherwise such a value changes nothing.
  bool stops = true;
  // What is wrong, for authors; "%d" stands for the value.
  std::string_view message;
};

struct Param {
  ParamKind kind = ParamKind::kNumber;
  // As the reference writes it: "n", "left", "$v", "*LABEL", the word itself.
  std::string_view name;
  Gap gap = Gap::kSeparators;
  FileKind file = FileKind::kNone;
  Role role = Role::kNone;
  // A number that must be this value: it chooses its form (PRINT 8, d).
  bool literal = false;
  int32_t value = 0;
  bool ranged = false;
  ValueRange range;

  constexpr Param AfterBlanks() const {
    Param p = *this;
    p.gap = Gap::kBlanks;
    return p;
  }
  constexpr Param As(Role r) const {
    Param p = *this;
    p.role = r;
    return p;
  }
  constexpr Param In(int32_t min, int32_t max, std::string_view message) const {
    Param p = *this;
    p.ranged = true;
    p.range = {min, max, true, message};
    return p;
  }
  // A value outside is taken and changes nothing.
  constexpr Param Heeds(int32_t min, int32_t max, std::string_view message) const {
    Param p = In(min, max, message);
    p.range.stops = false;
    return p;
  }
};

// How a form's group repeats.
enum class Repeat : uint8_t {
  kNone,
  kCounted,      // as often as the number with Role::kRepeatCount says
  kWhileCommas,  // once more after every comma (blanks around it, line ends after it)
};

// One way to write a command: the parameters in order, then a group that repeats. A command with
// several forms is told by its first parameter: a word, a literal number, a string or a colour.
struct Form {
  static constexpr size_t kMaxHead = 5;
  static constexpr size_t kMaxGroup = 2;

  template <typename... P>
  constexpr explicit Form(P... params) : head{params...}, headCount(sizeof...(P)) {
    static_assert(sizeof...(P) <= kMaxHead);
  }
  // The group after the head, `count` times (SELECT's text and label).
  template <typename... P>
  constexpr Form Repeated(P... params) const {
    static_assert(sizeof...(P) >= 1 && sizeof...(P) <= kMaxGroup);
    Form f = *this;
    f.group = {params...};
    f.groupCount = sizeof...(P);
    f.repeat = Repeat::kCounted;
    return f;
  }
  // The group after the head, again after every comma (DEFINE's names).
  template <typename... P>
  constexpr Form RepeatedAfterCommas(P... params) const {
    Form f = Repeated(params...);
    f.repeat = Repeat::kWhileCommas;
    return f;
  }
  // Taken by the game and ignored: the checker warns, the reference leaves it out.
  constexpr Form Tolerated() const {
    Form f = *this;
    f.tolerated = true;
    return f;
  }

  std::span<const Param> Head() const { return {head.data(), headCount}; }
  std::span<const Param> Group() const { return {group.data(), groupCount}; }

  std::array<Param, kMaxHead> head{};
  uint8_t headCount = 0;
  std::array<Param, kMaxGroup> group{};
  uint8_t groupCount = 0;
  Repeat repeat = Repeat::kNone;
  bool tolerated = false;

};

// What a statement does to the reading of the scenario around it.
using Traits = uint8_t;
inline constexpr Traits kGoesOn = 0;
// Never reads the rest of its line: it jumps, returns, restarts or quits.
inline constexpr Traits kLeavesLine = 1 << 0;
// Reads the end of its line only when it does not jump.
inline constexpr Traits kMayJump = 1 << 1;
// The scenario never goes on with the statement after it.
inline constexpr Traits kNeverGoesOn = 1 << 2;
inline constexpr Traits kJumps = kLeavesLine | kNeverGoesOn;
// Clears the message page.
inline constexpr Traits kClearsPage = 1 << 3;
// Pictures come from the game folder again.
inline constexpr Traits kEndsArchive = 1 << 4;

struct CommandSyntax {
  std::string_view keyword;
  Traits traits = kGoesOn;
  std::span<const Form> forms;
};

// The builders the list in engine/command_table.h is written with.
namespace syntax {

constexpr Param Number(std::string_view name) {
  Param p;
  p.kind = ParamKind::kNumber;
  p.name = name;
  return p;
}
// A number that must be `value`, written `name`.
constexpr Param Literal(int32_t value, std::string_view name) {
  Param p = Number(name);
  p.literal = true;
  p.value = value;
  return p;
}
constexpr Param Of(ParamKind kind, std::string_view name) {
  Param p;
  p.kind = kind;
  p.name = name;
  return p;
}
constexpr Param Variable(std::string_view name) {
  return Of(ParamKind::kVariable, name);
}
constexpr Param NewVariable(std::string_view name) {
  return Of(ParamKind::kNewVariable, name);
}
constexpr Param String(std::string_view name) {
  return Of(ParamKind::kString, name);
}
constexpr Param File(std::string_view name, FileKind kind) {
  Param p = String(name);
  p.file = kind;
  return p;
}
constexpr Param Label() {
  return Of(ParamKind::kLabel, "*LABEL");
}
constexpr Param Word(std::string_view word) {
  return Of(ParamKind::kWord, word);
}
constexpr Param Comparison() {
  return Of(ParamKind::kComparison, "op");
}
constexpr Param Colour() {
  return Of(ParamKind::kColour, "#rrggbb");
}
constexpr Param AnyWord() {
  return Of(ParamKind::kAnyWord, "word");
}
constexpr Param Flag() {
  return Number("n").In(0, 99, "flag %d does not exist; the global flags are 0 to 99");
}
constexpr Param Slot() {
  return Number("n").In(0, 9, "sprite slot %d does not exist; the slots are 0 to 9");
}
constexpr Param Across(std::string_view name) {
  return Number(name).In(0, 639, "x %d is off the picture, which is 0 to 639 across");
}
constexpr Param Down(std::string_view name) {
  return Number(name).In(0, 479, "y %d is off the picture, which is 0 to 479 down");
}

}  // namespace syntax

// Every command's syntax, in the order of the command list.
std::span<const CommandSyntax> CommandSyntaxes();
// The syntax of a keyword, or nullptr for an unknown one.
const CommandSyntax* FindSyntax(std::string_view keyword);

// A form as the language reference writes it: `PLACE n, left, top, right, bottom`.
std::string FormText(std::string_view keyword, const Form& form);
// How one parameter is written in a form: `n`, `"file"`, `*LABEL`, `#rrggbb`.
std::string ParamText(const Param& param);

}  // namespace twd3
