#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// A kind of diagnostic the checker gives: its name (in the text, in --json, in --no-warn and the
// ignore comment), its severity and what it says, in one line for --list-rules and the docs.
struct Rule {
  std::string_view name;
  Diagnostic::Severity severity;
  std::string_view description;
};

namespace rule_severity {
inline constexpr Diagnostic::Severity E = Diagnostic::Severity::kError;
inline constexpr Diagnostic::Severity W = Diagnostic::Severity::kWarning;
inline constexpr Diagnostic::Severity N = Diagnostic::Severity::kNote;
}  // namespace rule_severity

// Every rule, one row each.
inline constexpr Rule kRules[] = {
    {"unreadable-file", rule_severity::E, "a scenario file cannot be read"},
    {"no-scenario", rule_severity::E, "the game folder has no 0.txt or 0.scp"},
    {"scenario-too-large", rule_severity::E, "the scenario files hold more than 256 MB together"},
    {"bad-character", rule_severity::E,
     "a character Shift_JIS cannot hold, or bytes that are no text"},
    {"utf8-file", rule_severity::N,
     "scenario files (or twd3.def) are UTF-8, converted when the game loads"},
    {"unreadable-config", rule_severity::W, "twd3.def cannot be read; the game uses the defaults"},
    {"too-many-plugins", rule_severity::E, "twd3.def has more than 20 plug-in lines"},
    {"missing-start", rule_severity::E,
     "no label *START (or an empty scenario): the game cannot start"},
    {"long-name", rule_severity::E, "a word, string or label longer than the game reads"},
    {"duplicate-label", rule_severity::W, "a label defined again; jumps go to the first"},
    {"unused-label", rule_severity::W, "a label no jump reaches"},
    {"missing-label", rule_severity::E, "a jump to a label that does not exist"},
    {"label-without-star", rule_severity::E, "a label parameter that does not begin with '*'"},
    {"undeclared-variable", rule_severity::E, "a variable no DEFINE declares"},
    {"unknown-command", rule_severity::E, "a statement whose command does not exist"},
    {"text-as-command", rule_severity::E,
     "a text line that begins with a Latin letter, read as a command"},
    {"latin-command-line", rule_severity::W,
     "in Latin text, a line whose first word is a keyword written as prose (in mixed case, or in lower case after a / join), read as a command"},
    {"unclosed-string", rule_severity::E, "a string whose closing quote is missing"},
    {"missing-parameter", rule_severity::E, "a statement with a parameter missing"},
    {"bad-parameter", rule_severity::E, "a parameter of the wrong kind, or one too many"},
    {"runs-on", rule_severity::W, "a statement the game reads on into the next line"},
    {"out-of-range", rule_severity::E, "a number the game refuses and stops on"},
    {"ignored-value", rule_severity::W, "a number outside its range, which changes nothing"},
    {"ignored-word", rule_severity::W, "a word the command takes but that changes nothing"},
    {"not-a-colour", rule_severity::W, "a colour not written #rrggbb"},
    {"variable-count", rule_severity::W, "a count held in a variable: what follows is not checked"},
    {"missing-file", rule_severity::E,
     "a file the scenario names that is not in the folder or archive"},
    {"case-only-match", rule_severity::W, "a file found only by ignoring case"},
    {"unloadable-picture", rule_severity::E, "a picture whose plug-in line is missing or wrong"},
    {"unreadable-picture", rule_severity::W, "a picture the game cannot read: it shows nothing"},
    {"unreadable-background", rule_severity::E, "a background the game cannot read: it stops"},
    {"background-size", rule_severity::E, "a background that is not 640x480"},
    {"bad-text-code", rule_severity::E, "a wrong '/', '[', '%', '!' or colour in text"},
    {"half-width-out-of-step", rule_severity::W,
     "an odd half-width character: the cells after it are drawn out of step"},
    {"swallowed-statement", rule_severity::E,
     "an odd half-width character that makes the line end and the next line's statement text"},
    {"swallowed-line-end", rule_severity::W,
     "an odd half-width character that makes the line end text: two lines on one row"},
    {"blank-first-row", rule_severity::W, "a blank line that starts a page"},
    {"page-overflow", rule_severity::E, "a page that overflows on a straight path"},
    {"no-cursor", rule_severity::W, "click waits with no cursor0.bmp or cursor1.bmp"},
    {"untinted-print", rule_severity::W, "PRINT 3 or 8 while the tint is on"},
    {"runs-off-end", rule_severity::E, "a scenario that can run off its end"},
    {"return-without-gosub", rule_severity::E,
     "a RETURN the way from *START reaches with no GOSUB open: the game stops"},
    {"defined-twice", rule_severity::E, "a variable DEFINEd twice on one way: the game stops"},
    {"never-returns", rule_severity::W, "a GOSUB whose subroutine reaches no RETURN"},
    {"runs-into-next-file", rule_severity::W,
     "a file whose last statement lets the reading run on into the next file"},
    {"missing-end", rule_severity::W,
     "a route that runs on into the other ending of the same choice"},
    {"choices-overflow", rule_severity::W, "the options of a SELECT do not fit on the page"},
    {"unreached", rule_severity::W, "a label, SELECT or option no route reached (--coverage)"},
    {"unnamed-label", rule_severity::W, "a label no coverage file names (--coverage)"},
    {"translation-missing", rule_severity::N,
     "a text with no translation (--translation): the original is shown"},
    {"translation-fuzzy", rule_severity::W,
     "a translation marked fuzzy (--translation): the original is shown"},
    {"translation-stale", rule_severity::W,
     "a translation whose original is no text of the game any more (--translation)"},
    {"translation-markup", rule_severity::E,
     "a translation whose markup is not the original's (--translation): the original is shown"},
    {"translation-overflow", rule_severity::W,
     "a translated text that does not fit the page from where it starts (--translation)"},
    {"unknown-rule", rule_severity::W,
     "--no-warn or an ignore comment names no rule, or an error's"},
};

// The rule of that name; a name not in the table does not compile.
consteval const Rule& RuleNamed(std::string_view name) {
  for (const Rule& rule : kRules) {
    if (rule.name == name) return rule;
  }
  throw "no rule of that name";
}

// The rule of that name, or nullptr.
const Rule* FindRule(std::string_view name);

// A diagnostic of `rule`, of its severity.
inline Diagnostic& Tag(Diagnostic& d, const Rule& rule) {
  d.severity = rule.severity;
  d.rule = std::string(rule.name);
  return d;
}

// The rules as --list-rules prints them: "NAME  SEVERITY  DESCRIPTION", one a line.
std::string RuleList();

// Drops the warnings and notes on the line after each "; twd3-check: ignore RULE[,RULE…]" comment
// (the next line of its file that is neither blank nor a comment) whose rule it names; a name that
// is no rule, or an error's, is itself reported. Errors always stay.
void ApplyIgnoreComments(const ScenarioBuffer& buffer, std::vector<Diagnostic>& diagnostics);

// Drops the warnings and notes of `rules` (--no-warn); a name that is no rule, or an error's, is
// itself reported.
void SilenceRules(std::span<const std::string> rules, std::vector<Diagnostic>& diagnostics);

}  // namespace twd3
