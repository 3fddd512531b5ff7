#include "check/statement_reader.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "formats/sjis.h"

namespace twd3 {
namespace {

constexpr size_t kMaxVariableName = 255;

bool IsLiteral(const Param& p) {
  return p.kind == ParamKind::kWord || (p.kind == ParamKind::kNumber && p.literal);
}

bool IsHexDigit(uint8_t b) {
  return Scanner::IsDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}

std::string Noun(const Param& p) {
  switch (p.kind) {
    case ParamKind::kNumber:
      return "number";
    case ParamKind::kVariable:
    case ParamKind::kNewVariable:
      return "variable";
    case ParamKind::kString:
      return "string";
    case ParamKind::kLabel:
      return "label";
    case ParamKind::kWord:
      return std::string(p.name);
    case ParamKind::kComparison:
      return "comparison";
    case ParamKind::kColour:
      return "colour";
    case ParamKind::kAnyWord:
      return "word";
  }
  return "parameter";
}

// "a, b and c", "a, b or c".
std::string JoinList(const std::vector<std::string>& items, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " " + std::string(last) + " " : ", ";
    text += items[i];
  }
  return text;
}

// How a form's first parameter is named among the others: "a picture in quotes", "BLACK".
std::string Alternative(const Param& p) {
  if (IsLiteral(p) || p.kind == ParamKind::kColour) return ParamText(p);
  if (p.kind == ParamKind::kString && p.file != FileKind::kNone) {
    return "a " + FileNoun(p.file) + " in quotes";
  }
  return "a " + Noun(p);
}

// "BG takes a picture in quotes, BLACK, WHITE or #rrggbb".
std::string Alternatives(const CommandSyntax& syntax) {
  std::vector<std::string> items;
  for (const Form& f : syntax.forms) {
    if (!f.tolerated && f.headCount > 0) items.push_back(Alternative(f.head[0]));
  }
  return std::string(syntax.keyword) + " takes " + JoinList(items, "or");
}

std::string Formatted(std::string_view message, int64_t value) {
  const size_t at = message.find("%d");
  if (at == std::string_view::npos) return std::string(message);
  return std::string(message.substr(0, at)) + std::to_string(value) +
         std::string(message.substr(at + 2));
}

// Where the next parameter would be read from `from`, and whether a line end lies before it.
struct Reach {
  int64_t pos = 0;
  bool crossed = false;
  // The line end follows a comma: the author went on to the next line on purpose.
  bool afterComma = false;
  // The statement's own lines have ended before the parameter.
  bool RanOn() const { return crossed && !afterComma; }
};

Reach NextParam(const Scanner& s, int64_t from, bool separators) {
  Reach r;
  r.pos = s.SkipWhite(separators ? s.SkipSeparators(from) : from);
  uint8_t last = s.At(from - 1);
  for (int64_t q = from; q < r.pos; ++q) {
    const uint8_t b = s.At(q);
    if (b == '\n') {
      r.crossed = true;
      r.afterComma = last == ',';
      break;
    }
    if (!Scanner::IsBlank(b)) last = b;
  }
  return r;
}

struct Attempt {
  const Form* form = nullptr;
  std::vector<ReadParam> params;
  std::vector<StatementIssue> issues;
  bool ok = false;
  StatementIssue error;
  int64_t end = 0;
};

// One form read from the statement, the way the handler reads it.
class FormReader {
 public:
  FormReader(const Scanner& s, const CommandSyntax& syntax, const Form& form, int64_t keywordPos,
             int64_t after)
      : s_(s), syntax_(syntax), form_(form), keywordPos_(keywordPos), p_(after), lastEnd_(after) {
    a_.form = &form;
  }

  Attempt Read() {
    const std::span<const Param> head = form_.Head();
    for (size_t i = 0; i < head.size(); ++i) {
      if (!ReadOne(head[i], i == 0)) return std::move(a_);
    }
    if (!ReadGroups() || !End()) return std::move(a_);
    a_.ok = true;
    return std::move(a_);
  }

 private:
  bool Fail(int64_t pos, std::string message) {
    a_.error = {&RuleNamed("bad-parameter"), pos, std::move(message)};
    a_.end = pos;
    return false;
  }

  // A parameter the statement does not hold: said at the statement, its line passed.
  bool Missing() {
    a_.error = {&RuleNamed("missing-parameter"), keywordPos_, CountMessage(a_.params.size())};
    a_.end = lastEnd_;
    return false;
  }

  bool ReadOne(const Param& param, bool first) {
    const Reach reach = NextParam(s_, p_, !first && param.gap == Gap::kSeparators);
    const int64_t q = reach.pos;
    const uint8_t c = s_.At(q);
    // Where any word will do, the game takes the empty one before a ':'.
    const bool emptyWord = param.kind == ParamKind::kAnyWord && c == ':';
    if (c == 0 || (!reach.crossed && c == ':' && !emptyWord)) return Missing();
    if (!first && param.gap == Gap::kBlanks && c == ',') {
      return Fail(q, "no comma may stand here: the statement is written " +
                         FormText(syntax_.keyword, form_));
    }
    ReadParam got;
    int64_t end = q;
    std::string why;
    // A parameter looked for on a later line is missing, whatever stands there.
    if (!ReadKind(param, q, got, end, why)) return reach.crossed ? Missing() : Fail(q, why);
    if (reach.RanOn() && !ranOn_) {
      ranOn_ = true;
      a_.issues.push_back(
          {&RuleNamed("runs-on"), keywordPos_,
           CountMessage(a_.params.size()) + "; the game reads the rest from the next line"});
    }
    if (param.ranged && got.value &&
        (*got.value < param.range.min || *got.value > param.range.max)) {
      std::string message = Formatted(param.range.message, *got.value);
      // The game stops before it reads what the count counts.
      if (param.role == Role::kRepeatCount && param.range.stops) return Fail(q, message);
      a_.issues.push_back(
          {param.range.stops ? &RuleNamed("out-of-range") : &RuleNamed("ignored-value"), q,
           std::move(message)});
    }
    a_.params.push_back(std::move(got));
    p_ = lastEnd_ = end;
    return true;
  }

  bool ReadKind(const Param& param, int64_t q, ReadParam& got, int64_t& end, std::string& why) {
    got.param = &param;
    got.pos = q;
    if (param.kind == ParamKind::kNumber) {
      if (!Scanner::IsNumberStart(s_.At(q))) {
        why = "a number is expected here";
        return false;
      }
      if (s_.At(q) == '$') {
        // The name is a word of its own: blanks may stand after the "$".
        const int64_t name = s_.SkipWhite(q + 1);
        end = s_.TokenEnd(name);
        if (static_cast<size_t>(end - name) > Scanner::kMaxToken) {
          why = "the word is longer than 511 bytes";
          return false;
        }
        got.variable = true;
        got.text = s_.Text(name, end);
        return true;
      }
      int64_t value = 0;
      end = s_.ScanDecimal(q, value);
      got.value = value;
      if (param.literal && value != param.value) {
        why = std::string(param.name) + " is expected here";
        return false;
      }
      return true;
    }
    if (param.kind == ParamKind::kString) {
      if (s_.At(q) != '"') {
        why = "a string in double quotes is expected here";
        return false;
      }
      if (s_.ScanString(q, got.text, end) == Scanner::StringEnd::kUnclosed) {
        why = "the string that starts here is not closed";
        return false;
      }
      if (got.text.size() > Scanner::kMaxToken) {
        why = "the string is longer than 511 bytes";
        return false;
      }
      return true;
    }
    // The rest are words.
    end = s_.TokenEnd(q);
    const std::string word = s_.Text(q, end);
    if (word.size() > Scanner::kMaxToken) {
      why = "the word is longer than 511 bytes";
      return false;
    }
    got.text = word;
    const std::string keyword(syntax_.keyword);
    switch (param.kind) {
      case ParamKind::kVariable:
        if (word.empty() || word[0] != '$') {
          why = "a variable ($name) is expected here";
          return false;
        }
        got.text = word.substr(1);
        return true;
      case ParamKind::kNewVariable:
        if (word.empty() || word[0] != '$') {
          why = keyword + " names variables, each beginning with $";
          return false;
        }
        got.text = word.substr(1);
        if (got.text.size() > kMaxVariableName) {
          a_.issues.push_back(
              {&RuleNamed("long-name"), q, "a variable's name holds at most 255 bytes"});
        }
        return true;
      case ParamKind::kWord:
        if (word != param.name) {
          why = keyword + " is written " + FormText(syntax_.keyword, form_);
          return false;
        }
        return true;
      case ParamKind::kComparison: {
        static constexpr std::string_view kOps[] = {"==", "!=", ">", "<", ">=", "<="};
        if (std::find(std::begin(kOps), std::end(kOps), word) == std::end(kOps)) {
          why = keyword + " compares with ==, !=, >, <, >= or <=, between blanks";
          return false;
        }
        return true;
      }
      case ParamKind::kColour:
        if (word.size() != 7) {
          why = "a colour is written #rrggbb: '#' and six hexadecimal digits";
          return false;
        }
        if (word[0] != '#' || !std::all_of(word.begin() + 1, word.end(), [](char b) {
              return IsHexDigit(static_cast<uint8_t>(b));
            })) {
          a_.issues.push_back({&RuleNamed("not-a-colour"), q,
                               "'" + SjisToUtf8(word) +
                                   "' is not a colour written #rrggbb; the game makes one of it "
                                   "all the same"});
        }
        return true;
      default:
        return true;
    }
  }

  bool ReadGroups() {
    const std::span<const Param> group = form_.Group();
    if (form_.repeat == Repeat::kWhileCommas) {
      for (;;) {
        const int64_t q = s_.SkipBlanks(p_);
        if (s_.At(q) != ',') return true;
        p_ = q + 1;
        for (size_t i = 0; i < group.size(); ++i) {
          if (!ReadOne(group[i], i == 0)) return false;
        }
      }
    }
    if (form_.repeat != Repeat::kCounted) return true;
    std::optional<int64_t> count;
    int64_t countPos = keywordPos_;
    for (const ReadParam& read : a_.params) {
      if (read.param->role == Role::kRepeatCount) {
        count = read.value;
        countPos = read.pos;
      }
    }
    groups_ = count;
    if (count) {
      for (int64_t n = 0; n < *count; ++n) {
        for (const Param& param : group) {
          if (!ReadOne(param, false)) return false;
        }
      }
      return true;
    }
    a_.issues.push_back({&RuleNamed("variable-count"), countPos,
                         "the count is a variable, so the checker cannot tell how many follow"});
    for (;;) {
      const Reach next = NextParam(s_, p_, true);
      if (next.RanOn() || s_.At(next.pos) == 0 || s_.At(next.pos) == ':') return true;
      for (const Param& param : group) {
        if (!ReadOne(param, false)) return false;
      }
    }
  }

  bool End() {
    if (syntax_.traits & kLeavesLine) {
      a_.end = s_.LineEnd(p_);
      return true;
    }
    const int64_t q = s_.SkipBlanks(p_);
    if (s_.At(q) == '\n' || s_.At(q) == ':') {
      a_.end = q + 1;
      return true;
    }
    const size_t extra = ExtraItems(p_);
    if (extra > 0 && form_.repeat == Repeat::kWhileCommas && s_.At(q) != ',') {
      return Fail(q, std::string(syntax_.keyword) + " separates its " + Noun(form_.group[0]) +
                         "s with commas: " + FormText(syntax_.keyword, form_));
    }
    if (extra > 0 && (q > p_ || s_.At(q) == ',')) {
      // Said where the first one too many stands, as the game says it.
      a_.error = {&RuleNamed("bad-parameter"), q, CountMessage(a_.params.size() + extra)};
      a_.end = q;
      return false;
    }
    return Fail(q, "unexpected text after the statement's parameters");
  }

  // The parameters written after the last one the form takes, on the statement's line.
  size_t ExtraItems(int64_t p) const {
    size_t count = 0;
    for (;;) {
      p = s_.SkipBlanks(p);
      while (s_.At(p) == ',') p = s_.SkipBlanks(p + 1);
      const uint8_t c = s_.At(p);
      if (c == 0 || c == '\n' || c == ':') return count;
      ++count;
      if (c != '"') {
        p = s_.TokenEnd(p);
        continue;
      }
      std::string text;
      if (s_.ScanString(p, text, p) == Scanner::StringEnd::kUnclosed) return count;
    }
  }

  // "PLACE takes 5 numbers, this statement has 4".
  std::string CountMessage(size_t has) const {
    const bool severalForms = syntax_.forms.size() > 1;
    if (severalForms && has == 0) return Alternatives(syntax_) + ", this statement has none";
    std::string subject(syntax_.keyword);
    size_t skip = 0;
    if (severalForms && form_.headCount > 0 && IsLiteral(form_.head[0])) {
      subject += " " + ParamText(form_.head[0]);
      skip = 1;
      --has;
    }
    return subject + " takes " + Describe(skip) + ", this statement has " +
           (has == 0 ? std::string("none") : std::to_string(has));
  }

  // What the form takes: "4 numbers and a string", "a number and 3 pairs of a string and a label".
  std::string Describe(size_t skip) const {
    struct Run {
      std::string noun;
      int64_t count = 1;  // 0: a word shown as it is written
      bool oneOrMore = false;
      bool group = false;  // the repeated group
    };
    std::vector<Run> runs;
    auto add = [&](const Param& p) {
      if (p.kind == ParamKind::kWord) {
        runs.push_back({std::string(p.name), 0});
      } else if (!runs.empty() && runs.back().count > 0 && !runs.back().group &&
                 runs.back().noun == Noun(p)) {
        ++runs.back().count;
      } else {
        runs.push_back({Noun(p)});
      }
    };
    const std::span<const Param> head = form_.Head();
    for (size_t i = skip; i < head.size(); ++i) add(head[i]);
    const std::span<const Param> group = form_.Group();
    if (form_.repeat == Repeat::kWhileCommas && group.size() == 1 && !runs.empty() &&
        runs.back().noun == Noun(group[0])) {
      runs.back().oneOrMore = true;
    } else if (form_.repeat != Repeat::kNone && !group.empty()) {
      std::vector<std::string> parts;
      for (const Param& p : group) parts.push_back("a " + Noun(p));
      Run run{JoinList(parts, "and"), groups_.value_or(-1)};
      run.group = true;
      runs.push_back(run);
    }
    if (runs.empty()) return "no parameters";
    std::vector<std::string> items;
    for (const Run& run : runs) {
      if (run.group) {
        const std::string count = run.count >= 0 ? std::to_string(run.count) + " " : "";
        items.push_back(group.size() == 1 ? count + Noun(group[0]) + "s"
                                          : count + "pairs of " + run.noun);
      } else if (run.count == 0) {
        items.push_back(run.noun);
      } else if (run.oneOrMore) {
        items.push_back("one or more " + run.noun + "s");
      } else if (run.count == 1) {
        items.push_back("a " + run.noun);
      } else {
        items.push_back(std::to_string(run.count) + " " + run.noun + "s");
      }
    }
    return JoinList(items, "and");
  }

  const Scanner& s_;
  const CommandSyntax& syntax_;
  const Form& form_;
  int64_t keywordPos_;
  int64_t p_;
  // The end of the last parameter read: the statement's last line.
  int64_t lastEnd_;
  bool ranOn_ = false;
  std::optional<int64_t> groups_;
  Attempt a_;
};

// The forms a statement may be: with several, its first parameter tells them apart.
std::vector<const Form*> Candidates(const Scanner& s, const CommandSyntax& syntax, int64_t after) {
  std::vector<const Form*> all;
  for (const Form& f : syntax.forms) all.push_back(&f);
  if (all.size() == 1) return all;
  const int64_t q = s.SkipWhite(after);
  const std::string word = s.Text(q, s.TokenEnd(q));
  std::vector<const Form*> chosen, open;
  for (const Form* f : all) {
    if (f->headCount == 0) {
      open.push_back(f);
      continue;
    }
    const Param& first = f->head[0];
    if (first.kind == ParamKind::kWord) {
      if (word == first.name) chosen.push_back(f);
    } else if (first.kind == ParamKind::kNumber && first.literal) {
      if (s.At(q) == '$') {
        open.push_back(f);
      } else if (Scanner::IsNumberStart(s.At(q))) {
        int64_t value = 0;
        s.ScanDecimal(q, value);
        if (value == first.value) chosen.push_back(f);
      }
    } else if (first.kind == ParamKind::kString) {
      if (s.At(q) == '"') open.push_back(f);
    } else if (first.kind == ParamKind::kColour) {
      if (!word.empty() && word[0] == '#') open.push_back(f);
    } else {
      open.push_back(f);
    }
  }
  return chosen.empty() ? open : chosen;
}

}  // namespace

std::string FileNoun(FileKind kind) {
  switch (kind) {
    case FileKind::kNone:
      return "";
    case FileKind::kPicture:
      return "picture";
    case FileKind::kSound:
      return "sound";
    case FileKind::kMidi:
      return "MIDI file";
    case FileKind::kMovie:
      return "movie";
    case FileKind::kArchive:
      return "archive";
  }
  return "";
}

StatementRead ReadStatement(const Scanner& scenario, const CommandSyntax& syntax,
                            int64_t keywordPos, int64_t after) {
  StatementRead read;
  const std::vector<const Form*> candidates = Candidates(scenario, syntax, after);
  if (candidates.empty()) {
    const Reach first = NextParam(scenario, after, false);
    const uint8_t c = scenario.At(first.pos);
    read.stopped = true;
    if (first.RanOn() || c == 0 || c == ':') {
      read.issues.push_back({&RuleNamed("bad-parameter"), keywordPos,
                             Alternatives(syntax) + ", this statement has none"});
      read.end = after;
    } else {
      read.issues.push_back({&RuleNamed("bad-parameter"), first.pos, Alternatives(syntax)});
      read.end = first.pos;
    }
    return read;
  }
  std::optional<Attempt> best;
  for (const Form* form : candidates) {
    Attempt a = FormReader(scenario, syntax, *form, keywordPos, after).Read();
    if (a.ok) {
      best = std::move(a);
      break;
    }
    if (!best || a.params.size() > best->params.size()) best = std::move(a);
  }
  read.form = best->form;
  read.params = std::move(best->params);
  read.issues = std::move(best->issues);
  read.end = best->end;
  if (!best->ok) {
    read.issues.push_back(best->error);
    read.stopped = true;
  } else if (best->form->tolerated && !read.params.empty()) {
    read.issues.push_back({&RuleNamed("ignored-word"), read.params[0].pos,
                           Alternatives(syntax) + (read.params[0].text.empty()
                                                       ? ", this statement has none"
                                                       : "; any other word changes nothing")});
  }
  return read;
}

}  // namespace twd3
