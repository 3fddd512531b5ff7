#include "check/flow_checks.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "check/rules.h"
#include "check/scanner.h"
#include "check/statement_reader.h"
#include "engine/command_syntax.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

using Severity = Diagnostic::Severity;

// What one step of the reading does to the way.
enum class Step {
  kLabel,   // a label line
  kOn,      // text or a statement after which the reading goes on
  kGoto,    // goes to `targets[0]`
  kGosub,   // calls `targets[0]`
  kReturn,  // returns to the call
  kEnd,     // END, QUIT, or a statement the game cannot read: the way ends
  kBranch,  // may go to `targets` or on (IF, ON, OFF)
  kSelect,  // goes to one of `targets`
  kAnywhere,  // LOAD: a saved place, not known here
  kDefine,  // declares `names`
};

struct Event {
  Step step = Step::kOn;
  int64_t pos = 0;
  std::vector<std::string> targets;  // labels without "*"
  std::vector<std::pair<std::string, int64_t>> names;  // DEFINE's variables and where
};

constexpr size_t kNone = static_cast<size_t>(-1);
// Calls nested deeper than this end a walk: a recursion the walk cannot see the end of.
constexpr size_t kMaxDepth = 1000;

class Flow {
 public:
  Flow(const ScenarioBuffer& buffer, SourceTexts* texts, std::vector<Diagnostic>& out)
      : b_(buffer), texts_(texts), out_(out), s_(buffer.bytes.data(), Size(buffer)) {}

  void Run() {
    Read();
    // Every walk together takes a bounded number of steps; past it the checks say nothing.
    budget_ = 16 * events_.size() + 100000;
    stamp_.assign(events_.size(), 0);
    visits_.assign(events_.size(), 0);
    auto start = labels_.find("START");
    if (start != labels_.end()) Straight(start->second, true);
    // A trap set on the way to a label may leave the way at any click: only *START's is sure.
    for (const auto& [name, at] : labelOrder_) {
      if (name != "START" && !trap_) Straight(at, false);
    }
    NeverReturns();
    RunsOn();
  }

 private:
  static size_t Size(const ScenarioBuffer& buffer) {
    const void* nul = std::memchr(buffer.bytes.data(), 0, buffer.bytes.size());
    return nul ? static_cast<const uint8_t*>(nul) - buffer.bytes.data() : buffer.bytes.size();
  }
  uint8_t At(int64_t p) const { return s_.At(p); }
  std::string Name(const std::string& label) const {
    return label.size() > 1 && label[0] == '*' ? label.substr(1) : std::string();
  }
  Diagnostic Make(Severity severity, int64_t pos, std::string message) {
    return DiagnosticAt(b_, texts_, pos, severity, std::move(message));
  }
  void Report(const Rule& rule, int64_t pos, std::string message,
              std::vector<Diagnostic> notes = {}) {
    Diagnostic d = Make(rule.severity, pos, std::move(message));
    d.notes = std::move(notes);
    out_.push_back(std::move(Tag(d, rule)));
  }
  std::string Shown(size_t label) const {
    return "*" + SjisToUtf8(labelNames_.at(label));
  }

  // --- the steps, in the interpreter's reading order ---------------------------------------

  void Read() {
    int64_t p = 0;
    while (At(p) != 0) {
      const uint8_t c = At(p);
      if (c == '\n' || Scanner::IsBlank(c)) {
        ++p;
      } else if (c == '*') {
        int64_t q = s_.SkipWhite(p + 1);
        const int64_t end = s_.TokenEnd(q);
        std::string name = s_.Text(q, end);
        Event e;
        e.step = Step::kLabel;
        e.pos = p;
        labelNames_[events_.size()] = name;
        if (labels_.try_emplace(name, events_.size()).second) {
          labelOrder_.emplace_back(name, events_.size());
        }
        events_.push_back(std::move(e));
        p = s_.LineEnd(p);
      } else if (c == ';') {
        p = s_.LineEnd(p);
      } else if (c >= 'A' && c <= 'Z') {
        p = Statement(p);
      } else {
        // Text up to where the interpreter dispatches afresh.
        Event e;
        e.pos = p;
        events_.push_back(std::move(e));
        while (At(p) != 0 && At(p) != '\n' && At(p) != '@' && At(p) != '\\') {
          p += At(p) >= 0x80 && At(p + 1) != 0 ? 2 : 1;
        }
        if (At(p) == '@' || At(p) == '\\') ++p;
      }
    }
  }

  int64_t Statement(int64_t p) {
    const int64_t end = s_.TokenEnd(p);
    const std::string keyword = s_.Text(p, end);
    Event e;
    e.pos = p;
    const CommandSyntax* syntax = FindSyntax(keyword);
    if (!syntax) {
      e.step = Step::kEnd;
      events_.push_back(std::move(e));
      return s_.LineEnd(p);
    }
    const StatementRead read = ReadStatement(s_, *syntax, p, end);
    for (const ReadParam& param : read.params) {
      if (param.param->kind == ParamKind::kLabel) e.targets.push_back(Name(param.text));
      if (param.param->kind == ParamKind::kNewVariable) e.names.emplace_back(param.text, param.pos);
    }
    if (read.stopped) {
      e.step = Step::kEnd;
    } else if (keyword == "GOTO") {
      e.step = Step::kGoto;
    } else if (keyword == "GOSUB") {
      e.step = Step::kGosub;
    } else if (keyword == "RETURN") {
      e.step = Step::kReturn;
    } else if (keyword == "LOAD") {
      e.step = Step::kAnywhere;
    } else if (keyword == "TRAP" && !e.targets.empty()) {
      e.step = Step::kBranch;  // a click from here on may go to the trap's label
      trap_ = true;
    } else if (keyword == "DEFINE") {
      e.step = Step::kDefine;
    } else if ((syntax->traits & kJumps) == kJumps) {
      e.step = Step::kEnd;  // END, QUIT
    } else if (syntax->traits & kNeverGoesOn) {
      e.step = Step::kSelect;
    } else if (syntax->traits & kMayJump) {
      e.step = Step::kBranch;
    }
    events_.push_back(std::move(e));
    return read.end > p ? read.end : s_.LineEnd(p);
  }

  size_t Target(const Event& e) const {
    if (e.targets.empty()) return kNone;
    auto it = labels_.find(e.targets[0]);
    return it == labels_.end() ? kNone : it->second;
  }
  bool Spend() { return budget_ > 0 && budget_-- > 0; }

  // --- a straight path: no choice, no condition, from one label ----------------------------

  // From *START (`fromStart`) a RETURN with no call to return to stops the game; from any label a
  // variable defined twice on the way does.
  void Straight(size_t at, bool fromStart) {
    ++walk_;
    std::vector<size_t> calls;
    std::unordered_map<std::string, int64_t> defined;
    size_t fellInto = kNone;
    bool jumped = true;
    while (at < events_.size() && Spend()) {
      if (stamp_[at] != walk_) stamp_[at] = walk_, visits_[at] = 0;
      // The second time round a loop has shown all it does.
      if (++visits_[at] > 2) return;
      const Event& e = events_[at];
      switch (e.step) {
        case Step::kLabel:
          if (!jumped) fellInto = at;
          break;
        case Step::kOn:
          break;
        case Step::kDefine:
          for (const auto& [name, pos] : e.names) {
            auto [first, added] = defined.try_emplace(name, pos);
            if (added) continue;
            if (reportedDefines_.insert_or_assign(pos, true).second) {
              Report(RuleNamed("defined-twice"), pos,
                     "the variable $" + SjisToUtf8(name) +
                         " is defined again on this way; the game stops here",
                     {Make(Severity::kNote, first->second, "the first DEFINE of $" +
                                                               SjisToUtf8(name) + " on the way")});
            }
            return;
          }
          break;
        case Step::kGoto:
          at = Target(e);
          jumped = true;
          continue;
        case Step::kGosub:
          if (calls.size() >= kMaxDepth) return;
          calls.push_back(at + 1);
          at = Target(e);
          jumped = true;
          continue;
        case Step::kReturn:
          if (calls.empty()) {
            if (fromStart) {
              std::vector<Diagnostic> notes;
              if (fellInto != kNone) {
                notes.push_back(Make(Severity::kNote, events_[fellInto].pos,
                                     "the reading runs on into " + Shown(fellInto) +
                                         " here, not called by GOSUB"));
              }
              Report(RuleNamed("return-without-gosub"), e.pos,
                     "RETURN with no GOSUB to return to: the way from *START reaches it without a "
                     "call, and the game stops here",
                     std::move(notes));
            }
            return;
          }
          at = calls.back();
          calls.pop_back();
          jumped = true;
          continue;
        default:
          return;  // the way ends, or parts
      }
      jumped = false;
      ++at;
    }
  }

  // --- GOSUB targets from which no way leads to RETURN -------------------------------------

  // True when some way from `from` reaches RETURN, or when the walk cannot tell.
  bool Returns(size_t from) {
    ++walk_;
    std::vector<size_t> open = {from};
    while (!open.empty()) {
      if (!Spend()) return true;
      const size_t at = open.back();
      open.pop_back();
      if (at >= events_.size() || stamp_[at] == walk_) continue;
      stamp_[at] = walk_;
      const Event& e = events_[at];
      switch (e.step) {
        case Step::kReturn:
        case Step::kAnywhere:
          return true;
        case Step::kEnd:
          break;
        case Step::kGoto:
          open.push_back(Target(e));
          break;
        case Step::kSelect:
        case Step::kBranch:
          for (const std::string& name : e.targets) {
            if (auto it = labels_.find(name); it != labels_.end()) open.push_back(it->second);
          }
          if (e.step == Step::kBranch) open.push_back(at + 1);
          break;
        default:
          // A call is taken to come back: its own RETURN returns to here, not to our caller.
          open.push_back(at + 1);
          break;
      }
    }
    return false;
  }

  void NeverReturns() {
    std::unordered_map<size_t, bool> known;
    for (const Event& e : events_) {
      if (e.step != Step::kGosub) continue;
      const size_t target = Target(e);
      if (target == kNone) continue;
      auto it = known.find(target);
      if (it == known.end()) it = known.emplace(target, Returns(target)).first;
      if (it->second) continue;
      Report(RuleNamed("never-returns"), e.pos,
             "GOSUB " + Shown(target) + " never comes back: no way from " + Shown(target) +
                 " reaches RETURN",
             {Make(Severity::kNote, events_[target].pos, "the subroutine begins here")});
    }
  }

  // --- the reading running on into another file or another route's ending ------------------

  // Steps after which the reading goes on to the next.
  static bool GoesOn(Step step) {
    return step == Step::kLabel || step == Step::kOn || step == Step::kDefine ||
           step == Step::kBranch || step == Step::kGosub;
  }

  size_t FileOf(int64_t pos) const {
    const auto& files = b_.sources.files;
    auto after = std::upper_bound(files.begin(), files.end(), pos,
                                  [](int64_t p, const SourceFile& f) { return p < f.start; });
    return after == files.begin() ? 0 : static_cast<size_t>(after - files.begin() - 1);
  }

  // The blocks (by their label's step) whose jumps name each label; GOSUB's targets are
  // subroutines, not routes.
  void CollectJumpedTo() {
    size_t block = kNone;
    for (size_t i = 0; i < events_.size(); ++i) {
      const Event& e = events_[i];
      if (e.step == Step::kLabel) block = i;
      if (e.step == Step::kGosub) continue;
      for (const std::string& name : e.targets) {
        if (auto it = labels_.find(name); it != labels_.end()) jumpedTo_[it->second].insert(block);
      }
    }
  }
  // One block jumps to both labels: they are alternatives of one choice or condition.
  bool Alternatives(size_t a, size_t b) const {
    const std::set<size_t>& from = jumpedTo_.at(a);
    for (size_t block : jumpedTo_.at(b)) {
      if (from.count(block)) return true;
    }
    return false;
  }

  // From `label` the straight way ends at END or QUIT.
  bool Ending(size_t label) {
    for (size_t at = label, n = 0; at < events_.size() && n < 100000 && Spend(); ++n) {
      const Event& e = events_[at];
      if (e.step == Step::kEnd) return true;
      if (e.step == Step::kGoto) {
        at = Target(e);
        continue;
      }
      if (e.step != Step::kLabel && e.step != Step::kOn && e.step != Step::kDefine) return false;
      ++at;
    }
    return false;
  }

  void RunsOn() {
    CollectJumpedTo();
    for (size_t i = 0; i + 1 < events_.size(); ++i) {
      const Event& e = events_[i];
      const Event& next = events_[i + 1];
      if (!GoesOn(e.step) || e.step == Step::kLabel) continue;
      const size_t file = FileOf(e.pos), nextFile = FileOf(next.pos);
      if (file != nextFile) {
        const std::string& name = b_.sources.files[file].name;
        const std::string& into = b_.sources.files[nextFile].name;
        Report(RuleNamed("runs-into-next-file"), e.pos,
               "the reading runs on from the end of " + name + " into " + into +
                   "; end the route with END or a jump",
               {Make(Severity::kNote, next.pos,
                     next.step == Step::kLabel ? "it goes on into " + Shown(i + 1) + " here"
                                               : "it goes on here")});
        continue;
      }
      if (next.step != Step::kLabel || !jumpedTo_.count(i + 1)) continue;
      // The block that runs on: entered only by a jump to its label, no jump of its own.
      size_t first = i;
      while (first > 0 && events_[first].step != Step::kLabel) {
        if (!GoesOn(events_[first].step) || events_[first].step == Step::kBranch ||
            events_[first].step == Step::kGosub) {
          first = kNone;
          break;
        }
        --first;
      }
      if (first == kNone || events_[first].step != Step::kLabel || !jumpedTo_.count(first)) continue;
      if (first > 0 && GoesOn(events_[first - 1].step)) continue;
      if (!Alternatives(first, i + 1) || !Ending(i + 1)) continue;
      Report(RuleNamed("missing-end"), e.pos,
             "the route at " + Shown(first) + " runs on into " + Shown(i + 1) +
                 ", the other ending of the same choice; is an END missing?",
             {Make(Severity::kNote, next.pos, Shown(i + 1) + " begins here")});
    }
  }

  const ScenarioBuffer& b_;
  SourceTexts* texts_;
  std::vector<Diagnostic>& out_;
  Scanner s_;
  std::vector<Event> events_;
  std::unordered_map<std::string, size_t> labels_;  // first definitions
  std::vector<std::pair<std::string, size_t>> labelOrder_;
  std::unordered_map<size_t, std::string> labelNames_;
  std::unordered_map<size_t, std::set<size_t>> jumpedTo_;
  std::unordered_map<int64_t, bool> reportedDefines_;
  bool trap_ = false;
  size_t budget_ = 0;
  uint32_t walk_ = 0;
  std::vector<uint32_t> stamp_;
  std::vector<uint8_t> visits_;
};

}  // namespace

void CheckFlow(const ScenarioBuffer& buffer, SourceTexts* texts, std::vector<Diagnostic>& out) {
  Flow(buffer, texts, out).Run();
}

std::optional<std::string> ChoicesDoNotFit(const TextState& page,
                                           const std::vector<std::string>& texts) {
  const int64_t rows = int64_t{page.textRow} + static_cast<int64_t>(texts.size());
  if (page.textRow >= 0 && rows > page.textRows) {
    return "the " + std::to_string(texts.size()) + " options do not fit on the page: from row " +
           std::to_string(page.textRow + 1) + " they need rows to " + std::to_string(rows) +
           ", and the page has " + std::to_string(page.textRows);
  }
  for (const std::string& text : texts) {
    // Two bytes make a cell, as the game counts an option's width.
    const int64_t cells = static_cast<int64_t>((text.size() + 1) / 2);
    if (page.textCol >= 0 && int64_t{page.textCol} + cells > page.textCols) {
      return "the option \"" + SjisToUtf8(text) + "\" does not fit on the page's row: " +
             std::to_string(cells) + " cells from column " + std::to_string(page.textCol + 1) +
             ", and the page has " + std::to_string(page.textCols);
    }
  }
  return std::nullopt;
}

}  // namespace twd3
