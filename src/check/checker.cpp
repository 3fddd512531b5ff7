/*
 * Reads a scenario once along the straight path the interpreter would take and gathers diagnostics
 * and an inventory of labels and choices. CheckGame loads the folder's scenario and hands the
 * buffer to CheckScenario, which runs one Analysis over it, applies the ignore comments, counts
 * and sorts. Inside Analysis a first pass indexes the labels; then one cursor, p_, moves forward
 * through Dispatch, which sends commands to Statement and the rest to Text. Both share the page
 * position, the archive mode and the lists of names used. Questions that need the whole scenario,
 * such as unused labels, wait until the walk is over.
 */
#include "check/checker.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "check/cell_steps.h"
#include "check/flow_checks.h"
#include "check/rules.h"
#include "check/scanner.h"
#include "check/statement_reader.h"
#include "engine/command_table.h"
#include "engine/file_names.h"
#include "formats/archive.h"
#include "formats/picture.h"
#include "formats/sjis.h"
#include "graphics/surface.h"
#include "script/scenario_loader.h"
#include "text/text_state.h"

namespace twd3 {
namespace {

using Severity = Diagnostic::Severity;

bool IsBlank(uint8_t b) {
  return Scanner::IsBlank(b);
}
bool IsWhite(uint8_t b) {
  return Scanner::IsWhite(b);
}
bool IsSeparator(uint8_t b) {
  return Scanner::IsSeparator(b);
}

constexpr size_t kMaxToken = Scanner::kMaxToken;

// Where a statement's reading stopped when it could not be read; the rest of its line is passed.
struct Stop {};

// A walk over the scenario in the order the interpreter would read it on a straight path, with
// readers that mirror the engine's but report instead of stopping.
class Analysis {
 public:
  // s_ must be built before steps_, which keeps a reference to it; the order of the member
  // declarations decides this, not the order written here. steps_ adds to the same diagnostics
  // list as Report does.
  Analysis(const ScenarioBuffer& buffer, const GameFolder& folder, const PluginTable& plugins,
           SourceTexts* texts, CheckResult& out, bool latinText)
      : latin_(latinText),
        b_(buffer),
        folder_(folder),
        plugins_(plugins),
        texts_(texts),
        out_(out),
        s_(buffer.bytes.data(), Size(buffer)),
        steps_(buffer, s_, texts, out.diagnostics) {}

  // CheckStart needs the label index, so CollectLabels goes first, and the checks after the loop
  // need what the walk recorded. The loop ends only because each Dispatch moves p_ on: a new
  // branch there must take at least one byte.
  void Run() {
    Utf8Files();
    CollectLabels();
    CheckStart();
    while (At(p_) != 0) Dispatch();
    steps_.Flush();
    CheckEnd();
    CheckCursor();
    CheckReferences();
    CheckFlow(b_, texts_, out_.diagnostics);
  }

 private:
  // Up to the first NUL, which ends the scenario.
  static size_t Size(const ScenarioBuffer& buffer) {
    // The NUL itself is not counted in the size, and a buffer without one is taken whole. The
    // reading loops here know the end by At giving 0.
    const void* nul = std::memchr(buffer.bytes.data(), 0, buffer.bytes.size());
    return nul ? static_cast<const uint8_t*>(nul) - buffer.bytes.data() : buffer.bytes.size();
  }
  uint8_t At(int64_t p) const { return s_.At(p); }

  Diagnostic Make(Severity severity, int64_t pos, std::string message) {
    return DiagnosticAt(b_, texts_, pos, severity, std::move(message));
  }
  Diagnostic NoteAt(int64_t pos, std::string message) {
    Diagnostic n = Make(Severity::kNote, pos, std::move(message));
    return n;
  }
  void Add(Diagnostic d) { out_.diagnostics.push_back(std::move(d)); }
  // The severity comes from the rule, so callers pick a rule and not a severity. The notes travel
  // inside the diagnostic rather than as entries of the list.
  void Report(const Rule& rule, int64_t pos, std::string message,
              std::vector<Diagnostic> notes = {}) {
    Diagnostic d = Make(rule.severity, pos, std::move(message));
    d.notes = std::move(notes);
    Add(std::move(Tag(d, rule)));
  }
  // Reports first and then throws Stop, so it may be called only beneath the try in Dispatch or
  // beneath Guarded; anywhere else the exception would leave Run and end the whole check.
  [[noreturn]] void Fail(const Rule& rule, int64_t pos, std::string message,
                         std::vector<Diagnostic> notes = {}) {
    Report(rule, pos, std::move(message), std::move(notes));
    throw Stop{};
  }
  std::string Utf8(std::string_view sjis) const { return SjisToUtf8(sjis); }

  // One note for the game, at its first UTF-8 file: a game written in UTF-8 is so throughout.
  void Utf8Files() {
    std::vector<std::string> names;
    for (const SourceFile& file : b_.sources.files) {
      if (file.utf8) names.push_back(file.name);
    }
    if (names.empty()) return;
    // Built by hand rather than with Make, because it concerns whole files and has no position to
    // point at.
    Diagnostic d;
    d.file = names.front();
    if (names.size() == 1) {
      d.message = "the file is UTF-8, not Shift_JIS; it is converted when the game loads";
    } else {
      d.message = std::to_string(names.size()) + " scenario files are UTF-8, not Shift_JIS (";
      for (size_t i = 0; i < names.size(); ++i) d.message += (i ? ", " : "") + names[i];
      d.message += "); they are converted when the game loads";
    }
    Add(std::move(Tag(d, RuleNamed("utf8-file"))));
  }

  // --- labels -------------------------------------------------------------------------------

  // The same walk as the engine's label index, keeping every definition.
  void CollectLabels() {
    size_t pos = 0;
    while (At(pos) != 0) {
      // Only a '*' at the start of a line makes a label; other lines are passed by finding their
      // line feed. After a name, pos stands on the separator that ended it, and the next round
      // goes on from there: in "*A\n*B" the name A leaves pos at 2, the line feed is found at 2,
      // and pos 3 is the next '*'.
      if (At(pos) != '*') {
        const void* lf = std::memchr(b_.bytes.data() + pos, '\n', s_.Size() - pos);
        if (!lf) break;
        pos = static_cast<const uint8_t*>(lf) - b_.bytes.data() + 1;
        continue;
      }
      const int32_t star = static_cast<int32_t>(pos);
      ++pos;
      while (IsWhite(At(pos))) ++pos;
      const size_t start = pos;
      while (!IsSeparator(At(pos))) ++pos;
      std::string name(reinterpret_cast<const char*>(b_.bytes.data() + start), pos - start);
      // Such a name stays out of both labels_ and the inventory. pos is already past it, so the
      // walk simply goes on with the rest of the line.
      if (name.size() > kMaxToken) {
        Report(RuleNamed("long-name"), star, "the label name is longer than 511 bytes");
        continue;
      }
      // try_emplace leaves an existing entry alone, so labels_ and the inventory keep the first
      // definition, the one jumps go to.
      auto [it, added] = labels_.try_emplace(name, star);
      if (added) {
        out_.inventory.labels.push_back({name, star});
      } else {
        // In another file the first one is easily forgotten: both files are named.
        const std::string first = NoteAt(it->second, "").file;
        const std::string again = NoteAt(star, "").file;
        // The two empty notes above serve only to turn positions into file names. When both are in
        // one file, `in` stays empty and the message names no file.
        const std::string in = first == again ? "" : " in " + again;
        Report(RuleNamed("duplicate-label"), star,
               "label *" + Utf8(name) + " is defined again" + in +
                   "; every jump goes to the first one" + (in.empty() ? "" : ", in " + first),
               {NoteAt(it->second, "the first definition")});
      }
    }
  }

  // The game jumps to *START first; without it, it stops with an error before anything is shown.
  void CheckStart() {
    if (labels_.count("START")) return;
    Diagnostic d;
    d.file = b_.sources.files.empty() ? "0.txt" : b_.sources.files.front().name;
    // White space alone counts as an empty scenario; anything after it, even a comment, gives the
    // message about the missing label instead.
    int64_t p = 0;
    while (At(p) == ' ' || At(p) == '\t' || At(p) == '\r' || At(p) == '\n') ++p;
    d.message = At(p) == 0
                    ? "the scenario is empty, so the game cannot start: it begins at label *START"
                    : "no label *START, so the game cannot start: it begins there";
    Add(std::move(Tag(d, RuleNamed("missing-start"))));
  }

  // Jumps are kept until the walk is over, since a label can be called unused only when every jump
  // has been seen. The text keeps its '*', which CheckReferences tests and then cuts off.
  void Reference(const std::string& label, int64_t pos) {
    refs_.push_back({label, static_cast<int32_t>(pos)});
  }

  void CheckReferences() {
    // labels_ has no order of its own, so the names are sorted by position: unused labels are then
    // reported in scenario order and NearestWord gets its candidates in a fixed order. The views
    // point at the keys in labels_, which must therefore lose no entry while this runs.
    std::vector<std::pair<int32_t, std::string_view>> ordered;
    for (const auto& [name, pos] : labels_) ordered.emplace_back(pos, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string_view> names;
    for (const auto& entry : ordered) names.push_back(entry.second);
    std::unordered_set<std::string> used;
    for (const Ref& ref : refs_) {
      // A reference without its star is not looked up, nor does it count as a use of the label it
      // may have meant.
      if (ref.label.empty() || ref.label[0] != '*') {
        Report(RuleNamed("label-without-star"), ref.pos,
               "a label must begin with '*': \"" + Utf8(ref.label) + "\"");
        continue;
      }
      const std::string name = ref.label.substr(1);
      used.insert(name);
      if (labels_.count(name)) continue;
      std::vector<Diagnostic> notes;
      const std::string nearest = NearestWord(name, names);
      if (!nearest.empty()) {
        notes.push_back(NoteAt(labels_[nearest], "did you mean '*" + Utf8(nearest) + "'?"));
      }
      Report(RuleNamed("missing-label"), ref.pos, "no label *" + Utf8(name), std::move(notes));
    }
    for (const auto& [pos, name] : ordered) {
      // START needs no jump in the scenario, because the game goes there by itself.
      if (name == "START" || used.count(std::string(name))) continue;
      Report(RuleNamed("unused-label"), pos, "no jump reaches label *" + Utf8(name));
    }
    // Looked at after the walk, so a DEFINE anywhere in the scenario declares the name, even one
    // further down than its use.
    for (const auto& [name, pos] : variableUses_) {
      if (!variables_.count(name)) {
        std::vector<Diagnostic> notes;
        // In text a name runs on into the Japanese after it: "$VISITS回目".
        for (const std::string& known : variables_) {
          if (name.size() > known.size() && name.compare(0, known.size(), known) == 0) {
            notes.push_back(NoteAt(pos,
                                   "a variable's name runs to the next blank, comma or line "
                                   "end: write $" +
                                       Utf8(known) + " and a blank"));
            break;
          }
        }
        Report(RuleNamed("undeclared-variable"), pos,
               "no DEFINE declares the variable $" + Utf8(name), std::move(notes));
      }
    }
  }

  // --- readers ------------------------------------------------------------------------------

  void SkipWhite() {
    while (IsWhite(At(p_))) ++p_;
  }
  void SkipBlanks() {
    while (IsBlank(At(p_))) ++p_;
  }
  // Stops on the line feed without taking it, and the caller decides what that means. Dispatch
  // takes it after a label, a comment or a failed statement, so it costs no row of the page; a bad
  // '[' or '%' in Text leaves it, and the next Dispatch counts it through NewRow.
  void SkipToLineEnd() {
    while (At(p_) != 0 && At(p_) != '\n') ++p_;
  }

  struct Token {
    std::string text;
    // Where the word begins once white space is passed. For a string this is the opening quote, so
    // its text starts at pos + 1, which File relies on.
    int64_t pos;
  };

  // The loop has no test for the end of the scenario: it relies on IsSeparator holding for the
  // NUL. A separator straight away gives an empty word, which is not an error here.
  Token ReadToken() {
    SkipWhite();
    Token t{{}, p_};
    while (!IsSeparator(At(p_))) t.text.push_back(static_cast<char>(At(p_++)));
    if (t.text.size() > kMaxToken)
      Fail(RuleNamed("long-name"), t.pos, "the word is longer than 511 bytes");
    return t;
  }

  Token ReadString() {
    SkipWhite();
    Token t{{}, p_};
    if (At(p_) != '"')
      Fail(RuleNamed("bad-parameter"), p_, "a string in double quotes is expected here");
    ++p_;
    while (At(p_) != '"') {
      // A line end does not close a string, only the NUL does. A forgotten quote therefore runs on
      // to the next quote in the scenario, and File recognises that by the line feed in the text:
      // `!W"a` followed by a line `"b"` yields the name "a\n".
      if (At(p_) == 0)
        Fail(RuleNamed("unclosed-string"), t.pos, "the string that starts here is not closed");
      t.text.push_back(static_cast<char>(At(p_++)));
    }
    ++p_;
    if (t.text.size() > kMaxToken)
      Fail(RuleNamed("long-name"), t.pos, "the string is longer than 511 bytes");
    return t;
  }

  // A number; nothing for a variable, whose value is not known before the game runs.
  std::optional<int64_t> ReadNumber() {
    // The use of a variable is recorded at its '$', not at the name after it, so a later report
    // points to where the author wrote the reference. Callers must treat an empty result as "not
    // known" and not as 0.
    SkipWhite();
    const int64_t start = p_;
    if (!Scanner::IsNumberStart(At(p_)))
      Fail(RuleNamed("bad-parameter"), p_, "a number is expected here");
    if (At(p_) == '$') {
      ++p_;
      Token name = ReadToken();
      variableUses_.emplace_back(name.text, start);
      return std::nullopt;
    }
    int64_t value = 0;
    p_ = s_.ScanDecimal(p_, value);
    return value;
  }

  void Separators() { p_ = s_.SkipSeparators(p_); }

  // A file the game will open by this name, looked for as the engine looks for it; a background
  // (`background`) must also be a 640x480 picture.
  void File(const Token& name, const std::string& kind, bool background = false) {
    // An empty name is not looked up at all, so it brings no report.
    if (name.text.empty()) return;
    if (name.text.find('\n') != std::string::npos) {
      // The next string's opening quote closed it.
      Report(RuleNamed("unclosed-string"), name.pos, "the string that starts here is not closed");
      return;
    }
    // pos + 1 passes the opening quote. The spelling may come back empty; messages then use the
    // name as it stands in the buffer, and the test of upper and lower case below is left out.
    const std::string spelled = OriginalSpelling(b_, texts_, name.pos + 1, name.text.size());
    const std::string shown = Utf8(spelled.empty() ? name.text : spelled);
    // `kind` is both a word in the messages and the switch for the picture checks, so it must read
    // exactly "picture" for them to run.
    const bool picture = kind == "picture";
    if (picture && archiveMode_) {
      // In archive mode a picture is judged by the archive alone: the return skips the folder, the
      // size check and the test of the spelling. Other kinds of file still go to the folder.
      if (ArchiveHas(name.text)) return;
      Report(RuleNamed("missing-file"), name.pos,
             "the picture \"" + shown + "\" is not in the archive \"" + Utf8(archive_) + "\"");
      return;
    }
    // A long scenario names the same few files again and again; the folder is asked once each.
    auto found = found_.find(name.text);
    // A failed search is stored as well, as an empty optional, so a missing name costs one search
    // but is reported at each place that uses it.
    if (found == found_.end()) found = found_.emplace(name.text, folder_.Find(name.text)).first;
    const std::optional<std::filesystem::path>& path = found->second;
    if (!path) {
      std::vector<Diagnostic> notes;
      // A folder is listed for each hint: a scenario of thousands of missing names gets the
      // first hundred.
      const std::string nearest =
          ++fileHints_ <= kMaxFileHints ? NearestFileName(folder_, name.text) : std::string();
      if (!nearest.empty())
        notes.push_back(NoteAt(name.pos, "did you mean \"" + Utf8(nearest) + "\"?"));
      Report(RuleNamed("missing-file"), name.pos,
             "no " + kind + " \"" + shown + "\" in the game folder", std::move(notes));
      return;
    }
    if (picture) Picture(name, shown, background);
    std::string written = spelled;
    for (char& c : written) {
      if (c == '\\') c = '/';
    }
    // Both sides are brought to '/' and taken from the game folder's root before they are
    // compared: "BG\Room.bmp" becomes "BG/Room.bmp" and differs from a file "bg/room.bmp". Where
    // the folder's names have no case nothing is reported.
    const std::string actual = path->lexically_relative(folder_.Root()).generic_string();
    if (!written.empty() && written != actual && folder_.NamesHaveCase()) {
      Report(RuleNamed("case-only-match"), name.pos,
             "\"" + Utf8(written) + "\" is found only by ignoring case: the file is \"" + actual +
                 "\"");
    }
  }

  // Opens a picture as the game would and says what would go wrong with it.
  void Picture(const Token& name, const std::string& shown, bool background) {
    // The picture is decoded once for each name and its facts are kept, while the reports below
    // are made anew for every use, because background and position differ from one use to the
    // next.
    auto known = pictures_.find(name.text);
    if (known == pictures_.end()) {
      Surface loaded;
      // Default archive settings will do, since File has already returned for pictures in archive
      // mode and what comes here is a file found in the folder.
      const LoadResult result = loaded.LoadPicture(folder_, name.text, plugins_, ArchiveSettings{});
      PictureFacts facts;
      facts.loaded = result == LoadResult::kLoaded && !loaded.Empty();
      facts.width = loaded.width;
      facts.height = loaded.height;
      // The plug-in cause is asked for only after a failed load. When there is one it replaces the
      // general message below, so one picture does not get two reports at the same place.
      if (!facts.loaded) facts.pluginLine = PluginLineCause(folder_, name.text, plugins_);
      known = pictures_.emplace(name.text, std::move(facts)).first;
    }
    const PictureFacts& facts = known->second;
    if (!facts.pluginLine.empty()) {
      Report(RuleNamed("unloadable-picture"), name.pos,
             "the picture \"" + shown + "\" cannot be loaded: " + facts.pluginLine);
      return;
    }
    if (!facts.loaded) {
      Report(background ? RuleNamed("unreadable-background") : RuleNamed("unreadable-picture"),
             name.pos,
             "the picture \"" + shown +
                 "\" cannot be read: it is damaged, in a format the game does not read, or "
                 "larger than " +
                 std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide),
             {NoteAt(name.pos,
                     background ? "the game stops here" : "the game shows nothing in its place")});
      return;
    }
    if (background && (facts.width != 640 || facts.height != 480)) {
      Report(RuleNamed("background-size"), name.pos,
             "the background \"" + shown + "\" is " + std::to_string(facts.width) + "x" +
                 std::to_string(facts.height) + "; a background must be 640x480",
             {NoteAt(name.pos, "the game stops here")});
    }
  }

  // Tests by really extracting the entry, once for every use. Any status but kExtracted counts as
  // absent, whatever the reason.
  bool ArchiveHas(const std::string& name) {
    return folder_.ExtractFromArchive(archive_, name).status == ArchiveStatus::kExtracted;
  }

  // --- the page ----------------------------------------------------------------------------

  void PageClear(bool fresh = true) {
    // Resets the position but keeps the grid, which only a statement with page columns and rows
    // changes. `fresh` arms the check for a blank first row.
    page_.textCol = page_.textRow = 0;
    pageKnown_ = true;
    pageStart_ = -1;
    pageFresh_ = fresh;
  }
  // While the page is unknown, cells and rows are not counted and no overflow is reported.
  // PageClear, or a statement that gives both column and row as plain numbers, makes it known
  // again.
  void PageUnknown() {
    pageKnown_ = false;
    pageFresh_ = false;
  }
  // The line end at `p` ends a line of nothing but blanks.
  bool BlankLine(int64_t p) const {
    // The line end the loader adds after each file is no line of the author's.
    for (const SourceFile& file : b_.sources.files) {
      // A file's start plus its length is the place of that added line end, so it is not taken for
      // a blank line.
      if (p == int64_t{file.start} + file.length) return false;
    }
    while (p > 0 && IsBlank(At(p - 1))) --p;
    // Goes back over the blanks before `p`: the line is blank if that reaches the start of the
    // scenario or the line end before it.
    return p == 0 || At(p - 1) == '\n';
  }
  void Glyph(int64_t pos) {
    pageFresh_ = false;
    if (!pageKnown_) return;
    // Taken before NextCellFits, which moves the position on; afterwards the page's first cell
    // could no longer be told from the others.
    if (page_.textCol == 0 && page_.textRow == 0) pageStart_ = pos;
    if (!NextCellFits(page_)) Overflow(pos);
  }
  // Must be called while p_ still stands on the line feed, because BlankLine looks backwards from
  // there and an overflow is placed on the byte before it. Callers step over the line feed
  // afterwards.
  void NewRow() {
    if (pageFresh_ && BlankLine(p_)) {
      pageFresh_ = false;
      Report(RuleNamed("blank-first-row"), p_,
             "this blank line starts the page: the page's first row stays empty");
    }
    if (!pageKnown_) return;
    page_.textCol = 0;
    if (!NextRowFits(page_)) Overflow(p_ - 1);
  }
  // A click or page wait: its cursor is drawn from cursor0.bmp and cursor1.bmp.
  void ClickWait(int64_t pos) {
    if (firstWait_ < 0) firstWait_ = pos;
  }
  void CheckCursor() {
    // One report for the scenario, at its first wait. A CURSOR statement anywhere in it, before
    // that wait or after, is enough to drop the report, and so is either one of the two files.
    if (firstWait_ < 0 || usesCursor_) return;
    if (folder_.Exists("cursor0.bmp") || folder_.Exists("cursor1.bmp")) return;
    Report(RuleNamed("no-cursor"), firstWait_,
           "the click waits show no cursor: the game folder has neither cursor0.bmp nor "
           "cursor1.bmp");
  }
  void Overflow(int64_t pos) {
    std::vector<Diagnostic> notes;
    // pageStart_ is -1 when no cell has been drawn at the page's top left since the last clear,
    // for instance after a statement that placed the text elsewhere; the note is then left out.
    if (pageStart_ >= 0) notes.push_back(NoteAt(pageStart_, "this page began here"));
    notes.push_back(NoteAt(pos, "the game stops here"));
    Report(RuleNamed("page-overflow"), pos,
           "the page overflows here (" + std::to_string(page_.textRows) + " rows of " +
               std::to_string(page_.textCols) + " cells); end a page with \\ or TEXT CLEAR",
           std::move(notes));
    // Stops the counting, or every further cell of the same page would bring the same report.
    PageUnknown();
  }

  // --- statements ---------------------------------------------------------------------------

  void Dispatch() {
    const uint8_t c = At(p_);
    // The line after a "/" join, over the blanks before its first statement or text.
    const bool joined = std::exchange(joinedLine_, false);
    if (c == '\n') {
      // Line ends that Text did not take also use up a row: blank lines, and the one in "A@" plus
      // line feed, where the '@' ended the run just before it.
      NewRow();
      ++p_;
    } else if (IsBlank(c)) {
      // The exchange above cleared the mark, so it is put back here; otherwise indenting a joined
      // line would lose it before its first word.
      joinedLine_ = joined;
      ++p_;
    } else if (c == '*') {
      // Where a jump lands the page is not known; assume the emptiest, so no warning is false.
      if (!pageKnown_) {
        // A page still known is left alone, since the text above can run on into the label.
        // Passing false keeps a blank line after the label from being reported as the first row of
        // a cleared page.
        PageClear(false);
        tintOn_ = false;
      }
      SkipToLineEnd();
      if (At(p_) == '\n') ++p_;
    } else if (c == ';') {
      SkipToLineEnd();
      if (At(p_) == '\n') ++p_;
    } else if (c >= 'A' && c <= 'Z' && !LatinTextLine()) {
      const int64_t start = p_;
      keywordJoined_ = joined;
      try {
        Statement();
      } catch (const Stop&) {
        SkipToLineEnd();
        if (At(p_) == '\n') ++p_;
      }
      // Effects may already have stored this statement as one that never goes on, with the same
      // position, and that entry must survive. In all other cases, a failed statement among them,
      // the scenario can go on from here.
      if (last_.pos != start) last_ = {start, false};
    } else {
      const int64_t start = p_;
      Text();
      last_ = {start, false};
    }
  }

  // Latin text: a line that begins with a letter is text unless its first word is a keyword.
  bool LatinTextLine() const {
    // Looks ahead with its own index and leaves p_ alone, because Statement or Text reads the word
    // again from its start. A word longer than a token may be cannot be a keyword, so the line
    // counts as text.
    if (!latin_) return false;
    std::string word;
    for (int64_t q = p_; !IsSeparator(At(q)); ++q) {
      if (word.size() > LexicalRules::kMaxToken) return true;
      word.push_back(static_cast<char>(At(q)));
    }
    return FindSyntax(word) == nullptr;
  }

  // Latin text: a keyword written as prose, in mixed case ("If", "Wait"), still begins a command.
  // So does a keyword on the line a "/" joins to the text before it ("…over the/", "end of it").
  void LatinKeyword(const Token& keyword) {
    const std::string written = OriginalSpelling(b_, texts_, keyword.pos, keyword.text.size());
    const bool lower =
        std::any_of(written.begin(), written.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const bool upper =
        std::any_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // "If" has both cases and is reported on any line; "end" is all lower case and is reported
    // only after a "/" join; "END" is taken as a command that was meant.
    if (!(lower && upper) && !(lower && keywordJoined_)) return;
    Report(RuleNamed("latin-command-line"), keyword.pos,
           "in Latin text this line still reads as the command " + Utf8(keyword.text) +
               ": a line whose first word is a keyword is a command, not text",
           {NoteAt(keyword.pos, "begin the line otherwise, for instance with a quotation mark")});
  }

  // A statement read through its command's declared parameters (engine/command_table.h).
  void Statement() {
    const Token keyword = ReadToken();
    if (latin_) LatinKeyword(keyword);
    const CommandSyntax* syntax = FindSyntax(keyword.text);
    // UnknownKeyword ends in Fail on each of its paths and does not come back, so `syntax` is not
    // null below.
    if (!syntax) UnknownKeyword(keyword);
    StatementRead read = ReadStatement(s_, *syntax, keyword.pos, p_);
    for (StatementIssue& issue : read.issues) {
      Report(*issue.rule, issue.pos, std::move(issue.message));
    }
    const bool background = syntax->keyword == "BG";
    // Done even for a statement whose reading stopped: the names read before that point still
    // count as declarations, uses and jumps, which keeps one mistake from causing false reports of
    // unused labels or undeclared variables.
    for (const ReadParam& param : read.params) Named(param, background);
    // Set before the throw, so that Dispatch skips the rest of the line from where the reading
    // stopped and not from the keyword.
    p_ = read.end;
    if (read.stopped) throw Stop{};
    Effects(*syntax, read, keyword.pos);
  }

  // What one parameter names: variables, labels, files.
  void Named(const ReadParam& read, bool background) {
    const Param& param = *read.param;
    switch (param.kind) {
      case ParamKind::kNumber:
        if (read.variable) variableUses_.emplace_back(read.text, read.pos);
        break;
      case ParamKind::kVariable:
        variableUses_.emplace_back(read.text, read.pos);
        break;
      case ParamKind::kNewVariable:
        variables_.insert(read.text);
        break;
      case ParamKind::kLabel:
        Reference(read.text, read.pos);
        break;
      case ParamKind::kString:
        if (param.file == FileKind::kNone) break;
        File({read.text, read.pos}, FileNoun(param.file), background);
        if (param.file == FileKind::kArchive) {
          // From here on pictures are looked for in this archive, even if the archive file itself
          // was just reported missing, until a statement with kEndsArchive.
          archive_ = read.text;
          archiveMode_ = true;
        }
        break;
      default:
        break;
    }
  }

  // What a statement read whole does to the page, the archive, the choices and the path.
  void Effects(const CommandSyntax& syntax, const StatementRead& read, int64_t at) {
    std::optional<int64_t> column, row, columns, rows;
    // These flags tell a statement without such a parameter from one whose value is a variable. In
    // both cases the optional is empty, but only the second makes the page unknown.
    bool position = false, grid = false;
    GameInventory::Select select;
    std::vector<std::string> optionTexts;
    select.pos = static_cast<int32_t>(at);
    for (const ReadParam& param : read.params) {
      switch (param.param->role) {
        case Role::kTextColumn:
          column = param.value;
          position = true;
          break;
        case Role::kTextRow:
          row = param.value;
          break;
        case Role::kPageColumns:
          columns = param.value;
          grid = true;
          break;
        case Role::kPageRows:
          rows = param.value;
          break;
        default:
          break;
      }
      // The labels of a counted group are the options a player chooses from.
      if (read.form->repeat == Repeat::kCounted && param.param->kind == ParamKind::kLabel) {
        select.options.push_back({param.text, static_cast<int32_t>(param.pos)});
      }
      if (read.form->repeat == Repeat::kCounted && param.param->kind == ParamKind::kString) {
        optionTexts.push_back(param.text);
      }
    }
    if (!select.options.empty()) out_.inventory.selects.push_back(std::move(select));
    // Measured before the statement's own clear, so against the page as the text above left it. On
    // an unknown page nothing can be said.
    if (pageKnown_ && !optionTexts.empty()) {
      if (auto unfit = ChoicesDoNotFit(page_, optionTexts)) {
        Report(RuleNamed("choices-overflow"), at, *unfit);
      }
    }
    // The clear comes before the position, so that a statement which does both ends at the
    // position it names and not at the top left.
    if (syntax.traits & kClearsPage) PageClear();
    Tint(syntax, read, at);
    if (syntax.traits & kEndsArchive) archiveMode_ = false;
    if (position) {
      if (column && row) {
        // Clamped because the cast alone would change a large number into another: 3000000000
        // becomes 2147483647 and stays too large instead of turning negative.
        page_.textCol = static_cast<int32_t>(std::clamp<int64_t>(*column, INT32_MIN, INT32_MAX));
        page_.textRow = static_cast<int32_t>(std::clamp<int64_t>(*row, INT32_MIN, INT32_MAX));
        pageKnown_ = true;
      } else {
        PageUnknown();
      }
    }
    if (grid) {
      if (columns && rows) {
        // At least one column, whatever the statement says, while the rows may be zero or less.
        page_.textCols = static_cast<int32_t>(std::clamp<int64_t>(*columns, 1, INT32_MAX));
        page_.textRows = static_cast<int32_t>(std::clamp<int64_t>(*rows, INT32_MIN, INT32_MAX));
      } else {
        PageUnknown();
      }
    }
    if (syntax.traits & kNeverGoesOn) {
      // Code after this can be reached only by a jump, so the position reached so far means
      // nothing there. The page stays unknown until the next label, where Dispatch assumes an
      // empty one.
      last_ = {at, true};
      PageUnknown();
    }
  }

  // The tint MONO and MONOCRO put on: PRINT 3 and PRINT 8 show the picture without it.
  void Tint(const CommandSyntax& syntax, const StatementRead& read, int64_t at) {
    const std::string_view keyword = syntax.keyword;
    if (keyword == "MONO" || keyword == "MONOCRO") tintOn_ = true;
    if (keyword == "MONOOFF") tintOn_ = false;
    // Noted here, as every statement read whole passes through, for CheckCursor after the walk.
    if (keyword == "CURSOR") usesCursor_ = true;
    // A PRINT whose number is a variable is passed over, because its value is not known here.
    if (keyword != "PRINT" || !tintOn_ || read.params.empty() || !read.params[0].value) return;
    const int64_t n = *read.params[0].value;
    if (n != 3 && n != 8) return;
    Report(RuleNamed("untinted-print"), at,
           "PRINT " + std::to_string(n) +
               " shows the new picture untinted while the tint is on; the tint returns with the "
               "next picture shown another way",
           {NoteAt(at, "PRINT 0, 1, 2, 4, 5, 6 and 7 show it tinted")});
  }

  void UnknownKeyword(const Token& keyword) {
    // Prose that begins with a Latin letter reads as a command: the author's spelling shows it.
    const std::string written = OriginalSpelling(b_, texts_, keyword.pos, keyword.text.size());
    const bool lower =
        std::any_of(written.begin(), written.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // A byte of 0x80 or more, or one of . ! ? ', marks the line as prose: "Hello, world!" is
    // settled by its '!'. The search stops at the first double quote.
    bool sentence = false;
    // A string literal's text says nothing of the line: "CAPTON "デモ"" is a misspelt command.
    for (int64_t q = keyword.pos; !sentence && At(q) != '\n' && At(q) != 0 && At(q) != '"'; ++q) {
      sentence = At(q) >= 0x80 || At(q) == '.' || At(q) == '!' || At(q) == '?' || At(q) == '\'';
    }
    const std::string nearest = NearestWord(keyword.text, kCommandKeywords);
    // Signs of a sentence win even when a keyword is close. Without them, lower-case letters count
    // as prose only if no keyword is near, so a misspelt command in small letters still gets its
    // hint.
    if (sentence || (lower && nearest.empty())) {
      Fail(RuleNamed("text-as-command"), keyword.pos,
           "this text line begins with a Latin letter, so it is read as a command",
           {NoteAt(keyword.pos,
                   "begin the line with a full-width character, or write the letters full-width")});
    }
    std::vector<Diagnostic> notes;
    if (!nearest.empty()) notes.push_back(NoteAt(keyword.pos, "did you mean '" + nearest + "'?"));
    Fail(RuleNamed("unknown-command"), keyword.pos, "unknown command '" + Utf8(keyword.text) + "'",
         std::move(notes));
  }

  // --- text ---------------------------------------------------------------------------------

  // One run of text up to where the interpreter dispatches afresh.
  void Text() {
    steps_.Text(p_);
    for (;;) {
      const int64_t pos = p_;
      const uint8_t c = At(p_);
      // strchr also finds the closing NUL of its list, so without the test for 0 the end of the
      // scenario would be taken for markup.
      if (c != 0 && std::strchr("!$%/@[\\", c)) steps_.Markup(pos);
      switch (c) {
        case 0:
          return;
        case '\n':
          NewRow();
          ++p_;
          return;
        case '@':
          ClickWait(p_);
          ++p_;
          return;
        case '\\':
          ClickWait(p_);
          ++p_;
          // The line end after a page wait is taken along before the clear. Left to Dispatch it
          // would use up the new page's first row and be reported as a blank one.
          if (At(p_) == '\n') ++p_;
          PageClear();
          return;
        case '/':
          ++p_;
          if (At(p_) != '\n') {
            Report(RuleNamed("bad-text-code"), pos,
                   "'/' in text must stand at the end of its line");
            SkipToLineEnd();
          }
          if (At(p_) == '\n') {
            // Taken without NewRow, which is what joins the lines: after "AB/" the text of the
            // next line goes on in the same row.
            ++p_;
            joinedLine_ = true;
          }
          return;
        case '[': {
          ++p_;
          std::string digits;
          while (At(p_) != ']' && At(p_) != 0 && At(p_) != '\n') digits.push_back(At(p_++));
          if (At(p_) != ']') {
            Report(RuleNamed("bad-text-code"), pos,
                   "the colour '[' has no closing ']' on its line");
            SkipToLineEnd();
            return;
          }
          ++p_;
          // Brackets with nothing numeric in them give 0 and pass as a colour; "[20]" is reported,
          // and a number too long for strtol comes back as its largest value and is reported too.
          const long n = std::strtol(digits.c_str(), nullptr, 10);
          if (n < 0 || n > 19) {
            Report(RuleNamed("bad-text-code"), pos, "text colours are 0 to 19");
          }
          return;
        }
        case '%': {
          ++p_;
          const uint8_t letter = At(p_);
          if (letter != 'S' && letter != 'P' && letter != 'D' && letter != 'W') {
            Report(RuleNamed("bad-text-code"), pos,
                   "'%' in text is followed by S, P, D or W and a number");
            SkipToLineEnd();
            return;
          }
          ++p_;
          Guarded([&] { ReadNumber(); });
          return;
        }
        case '$':
          // ReadNumber takes the '$' itself, so p_ is not moved first as it is for the other
          // codes.
          Guarded([&] {
            ReadNumber();
            if (At(p_) == ',') {
              Separators();
              ReadNumber();
            }
          });
          return;
        case '!': {
          ++p_;
          const uint8_t letter = At(p_);
          if (letter == 'C') {
            ++p_;
            Guarded([&] { ReadNumber(); });
          } else if (letter == 'M' || letter == 'W') {
            ++p_;
            // Tested here because ReadString skips white space first and would accept a gap before
            // the quote.
            if (At(p_) != '"') {
              Report(RuleNamed("bad-text-code"), pos,
                     "!M and !W are followed at once by a file name in quotes");
              SkipToLineEnd();
              return;
            }
            Guarded([&] { File(ReadString(), letter == 'M' ? "MIDI file" : "sound"); });
          } else if (letter == 'S') {
            ++p_;
          } else {
            Report(RuleNamed("bad-text-code"), pos, "'!' in text is followed by C, M, W or S");
            SkipToLineEnd();
          }
          return;
        }
        default: {
          // In Latin text a single-byte character is drawn by itself, by the face's width, which
          // the checker does not know: the page's rows are not counted from here on.
          if (latin_ && !IsSjisLead(c)) {
            ++p_;
            // The break leaves the switch and not the loop, so the run goes on. The page stays
            // unknown until it is next cleared or positioned.
            PageUnknown();
            break;
          }
          // Two bytes make a cell, whatever they are; a line end among them, too.
          steps_.Cell(pos);
          // Both bytes are passed before the switch sees another one, so an '@' or line feed in
          // second place is not obeyed: in "A" plus line feed the two make one cell and NewRow is
          // not called. A NUL is not passed, since the walk must stop on it.
          ++p_;
          if (At(p_) != 0) ++p_;
          Glyph(pos);
          break;
        }
      }
    }
  }

  // Keeps a failed read within the text run. Dispatch has its try around Statement alone, so a
  // Stop thrown in Text would otherwise leave Run. Afterwards p_ stands on the line end and the
  // next Dispatch goes on from there.
  template <typename F>
  void Guarded(F read) {
    try {
      read();
    } catch (const Stop&) {
      SkipToLineEnd();
    }
  }

  void CheckEnd() {
    // Labels and comments do not touch last_, so a scenario that closes with END and then a lone
    // label brings no report, nor does one that holds nothing but labels and comments.
    if (last_.pos < 0 || last_.terminal) return;
    Report(RuleNamed("runs-off-end"), last_.pos,
           "the scenario can run off its end after this statement; end it with a jump, END or "
           "QUIT");
  }

  const bool latin_;
  // The line after a "/" join is being dispatched; the statement read now began such a line.
  bool joinedLine_ = false;
  // Copied from joinedLine_ before each statement, because Dispatch has cleared that one by the
  // time LatinKeyword asks.
  bool keywordJoined_ = false;
  const ScenarioBuffer& b_;
  const GameFolder& folder_;
  const PluginTable& plugins_;
  SourceTexts* texts_;
  CheckResult& out_;
  Scanner s_;
  CellSteps steps_;
  // The walk's one cursor, an index into the buffer's bytes. Statement hands it to ReadStatement
  // and takes the end back.
  int64_t p_ = 0;

  struct Ref {
    std::string label;
    int32_t pos;
  };
  // Names without their '*', each with its first definition; the references in refs_ still carry
  // the star.
  std::unordered_map<std::string, int32_t> labels_;
  std::vector<Ref> refs_;
  std::set<std::string> variables_;
  std::vector<std::pair<std::string, int64_t>> variableUses_;

  struct Last {
    // Stays -1 until a first statement or run of text.
    int64_t pos = -1;
    bool terminal = false;
  } last_;

  static constexpr int kMaxFileHints = 100;
  int fileHints_ = 0;
  // True from the start: the game begins on an empty page, with its position at the top left.
  bool pageKnown_ = true;
  // Cleared by a page wait or TEXT CLEAR and nothing on it yet.
  bool pageFresh_ = false;
  // The page as the game counts it: only the position and the grid are read.
  TextState page_;
  int64_t pageStart_ = -1;
  bool tintOn_ = false;
  bool usesCursor_ = false;
  int64_t firstWait_ = -1;

  struct PictureFacts {
    bool loaded = false;
    int width = 0, height = 0;
    std::string pluginLine;
  };
  // Keyed by the name as the scenario gives it, so two spellings of one file are loaded twice.
  std::unordered_map<std::string, PictureFacts> pictures_;

  bool archiveMode_ = false;
  std::string archive_;
  // An empty optional means looked for and not found; no entry means not looked for yet.
  std::unordered_map<std::string, std::optional<std::filesystem::path>> found_;
};

}  // namespace

CheckResult CheckScenario(const ScenarioBuffer& buffer, const GameFolder& folder,
                          SourceTexts* texts, const PluginTable& plugins, bool latinText) {
  CheckResult result;
  Analysis(buffer, folder, plugins, texts, result, latinText).Run();
  // Comes before the count, so that the totals fit the list as the ignore comments leave it.
  ApplyIgnoreComments(buffer, result.diagnostics);
  // Notes listed as diagnostics of their own, such as the one on UTF-8 files, go into neither
  // total.
  for (const Diagnostic& d : result.diagnostics) {
    if (d.severity == Diagnostic::Severity::kError) ++result.errors;
    if (d.severity == Diagnostic::Severity::kWarning) ++result.warnings;
  }
  // In scenario order, as a compiler reports.
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [&](const Diagnostic& a, const Diagnostic& b) {
                     auto fileIndex = [&](const std::string& name) {
                       for (size_t i = 0; i < buffer.sources.files.size(); ++i) {
                         if (buffer.sources.files[i].name == name) return i;
                       }
                       // A file name that is not among the sources gets an index past the last one
                       // and sorts to the end. The sort is stable, so reports at the same place
                       // keep the order in which they were found.
                       return buffer.sources.files.size();
                     };
                     const size_t fa = fileIndex(a.file), fb = fileIndex(b.file);
                     if (fa != fb) return fa < fb;
                     if (a.line != b.line) return a.line < b.line;
                     return a.column < b.column;
                   });
  return result;
}

CheckResult CheckGame(const GameFolder& folder, const PluginTable& plugins, bool latinText) {
  ScenarioBuffer buffer;
  const ScenarioLoad load = LoadScenario(folder, buffer);
  CheckResult result;
  // Each call counts as an error and returns all that has been gathered, so unreadable files
  // reported before it are not lost.
  auto fail = [&](Diagnostic d) {
    ++result.errors;
    result.diagnostics.push_back(std::move(d));
    return result;
  };
  // Handled before the status, as files may fail to be read whether or not the rest could be
  // loaded.
  for (const ScenarioLoad::Failure& f : load.unreadable) {
    Diagnostic d;
    d.file = f.name;
    d.message = "cannot read the file: " + f.error.message();
    Tag(d, RuleNamed("unreadable-file"));
    ++result.errors;
    result.diagnostics.push_back(std::move(d));
  }
  switch (load.status) {
    case ScenarioLoad::Status::kLoaded:
      break;
    case ScenarioLoad::Status::kNoScenario: {
      Diagnostic d;
      d.file = "0.txt";
      d.message = "no scenario: the game folder has no 0.txt or 0.scp";
      Tag(d, RuleNamed("no-scenario"));
      return fail(std::move(d));
    }
    case ScenarioLoad::Status::kTooLarge: {
      Diagnostic d;
      d.file = "0.txt";
      d.message = "the scenario files hold " + std::to_string(load.totalBytes) +
                  " bytes together; the limit is 256 MB";
      Tag(d, RuleNamed("scenario-too-large"));
      return fail(std::move(d));
    }
    case ScenarioLoad::Status::kBadCharacter: {
      Diagnostic d = BadCharacterDiagnostic(load.badCharacter);
      return fail(std::move(Tag(d, RuleNamed("bad-character"))));
    }
  }
  SourceTexts texts(folder);
  CheckResult checked = CheckScenario(buffer, folder, &texts, plugins, latinText);
  // `result` holds only unreadable files at this point, all counted as errors, so there are no
  // warnings to add. They go in front of the sorted list and take no part in its order.
  checked.errors += result.errors;
  checked.diagnostics.insert(checked.diagnostics.begin(), result.diagnostics.begin(),
                             result.diagnostics.end());
  return checked;
}

}  // namespace twd3
