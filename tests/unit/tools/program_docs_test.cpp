// The programs' reference pages keep up with the programs: every option --help names and the
// parser takes has a row on its program's page and the page shows no other, the page's synopsis is
// the usage line, the runner's events are the ones --help lists and the event reader takes, and
// every relative link in the Markdown files leads to a file and heading that exist. (The settings
// table is the settings' own test's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_options.h"
#include "check/rules.h"
#include "headless/event_script.h"
#include "headless/options.h"
#include "scp_help.h"
#include "window_options.h"

namespace twd3 {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TWD3_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text under "## HEADING" up to the next heading of that level; empty when there is none.
std::string Section(const std::string& page, std::string_view heading) {
  const std::string start = "\n## " + std::string(heading) + "\n";
  const size_t at = page.find(start);
  if (at == std::string::npos) return {};
  const size_t end = page.find("\n## ", at + start.size());
  return page.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The first cell of every table row ("| `--seed N` | …" gives "`--seed N`").
std::vector<std::string> FirstCells(const std::string& section) {
  std::vector<std::string> cells;
  for (const std::string& line : Lines(section)) {
    if (line.rfind("| ", 0) != 0) continue;
    cells.push_back(line.substr(2, line.find(" |", 2) - 2));
  }
  return cells;
}

// The code spans of a text, in order.
std::vector<std::string> CodeSpans(std::string_view text) {
  std::vector<std::string> spans;
  for (size_t open = text.find('`'); open != std::string_view::npos;) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string_view::npos) break;
    spans.emplace_back(text.substr(open + 1, close - open - 1));
    open = text.find('`', close + 1);
  }
  return spans;
}

// Every "--option" a text names.
std::set<std::string> OptionsIn(std::string_view text) {
  std::set<std::string> options;
  static const std::regex kOption("--[a-z][a-z-]*[a-z]");
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), kOption);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The indented blocks of a Markdown text (lines of four blanks), each with its blanks squeezed.
std::vector<std::string> IndentedBlocks(const std::string& section) {
  std::vector<std::string> blocks;
  std::string block;
  for (const std::string& line : Lines(section)) {
    if (line.rfind("    ", 0) == 0) {
      block += line + "\n";
    } else if (!block.empty()) {
      blocks.push_back(Squeezed(block));
      block.clear();
    }
  }
  if (!block.empty()) blocks.push_back(Squeezed(block));
  return blocks;
}

// A value for each metavariable the help texts write after an option.
const std::map<std::string, std::string, std::less<>> kSampleValues = {
    {"N", "1"},       {"MS", "1000"},      {"FILE", "f"},    {"FILE…", "f"},          {"DIR", "d"},
    {"PORT", "8080"}, {"PLACE", "*START"}, {"N|fit", "fit"}, {"RULE", "unused-label"}, {"LANG", "en"}};

struct Program {
  std::string_view name;
  std::string usage;
  std::string help;
  fs::path page;
  std::string_view heading;  // the page's section that holds the synopsis and the options
  // The program's parser: true when it takes the arguments; null for a program with no options
  // beside --help and --version.
  std::function<bool(const std::vector<std::string_view>&)> parses;
  fs::path parser;  // the source of the parser, whose comparisons name the options it knows
};

std::vector<Program> Programs() {
  using Args = std::vector<std::string_view>;
  return {
      {"twd3", WindowUsage(), WindowHelp(), "docs/playing.md", "The command line",
       [](const Args& a) { return ParseWindowOptions(a).has_value(); }, "tools/window_options.cpp"},
      {"twd3-headless", HeadlessUsage(), HeadlessHelp(), "docs/headless-runner.md", "Options",
       [](const Args& a) { return ParseHeadlessOptions(a).has_value(); },
       "tools/headless/options.cpp"},
      {"twd3-check", kCheckUsage, kCheckHelp, "docs/scenario-language.md", "Finding mistakes",
       [](const Args& a) { return ParseCheckOptions(a).has_value(); },
       "tools/check/check_options.cpp"},
      {"twd3-scp", kScpUsage, kScpHelp, "docs/scenario-language.md", "The game folder", nullptr,
       "tools/twd3_scp.cpp"},
  };
}

// Every option of the help's own lines ("  --seed N   seed the …"), with its metavariable.
std::map<std::string, std::string> HelpOptions(std::string_view help) {
  std::map<std::string, std::string> options;
  for (const std::string& line : Lines(help)) {
    if (line.rfind("  --", 0) != 0) continue;
    std::istringstream words(line);
    std::string option, meta;
    words >> option >> meta;
    // "--no-warn=RULE": the value is joined to the option.
    if (const size_t equals = option.find('='); equals != std::string::npos) {
      meta = option.substr(equals + 1);
      option.erase(equals);
    }
    // A metavariable is written in capitals ("FILE", "N|fit", "FILE…"); the description is not.
    const std::string head = meta.substr(0, meta.find_first_of("|…"));
    const bool capitals = !head.empty() && std::all_of(head.begin(), head.end(),
                                                       [](char c) { return c >= 'A' && c <= 'Z'; });
    options[option] = capitals ? meta : "";
  }
  return options;
}

// The options every page may leave to the README's word that every program takes them.
bool Common(const std::string& option) {
  return option == "--help" || option == "--version";
}

TEST(ProgramDocs, EveryOptionHasARowOnItsProgramsPageAndNoOtherDoes) {
  for (const Program& program : Programs()) {
    const std::string section = Section(ReadText(kSource / program.page), program.heading);
    ASSERT_FALSE(section.empty()) << program.page << " has no \"## " << program.heading << "\"";
    std::set<std::string> documented;
    for (const std::string& cell : FirstCells(section)) documented.merge(OptionsIn(cell));
    std::erase_if(documented, Common);
    std::set<std::string> helped;
    for (const auto& [option, meta] : HelpOptions(program.help)) {
      if (!Common(option)) helped.insert(option);
    }
    for (const std::string& option : helped) {
      EXPECT_TRUE(documented.count(option)) << program.name << " " << option << " has no row in "
                                            << program.page << " (## " << program.heading << ")";
    }
    for (const std::string& option : documented) {
      EXPECT_TRUE(helped.count(option)) << program.page << " documents " << option << ", which "
                                        << program.name << " --help does not name";
    }
  }
}

TEST(ProgramDocs, EachPagesSynopsisIsItsProgramsUsageLine) {
  for (const Program& program : Programs()) {
    std::string usage = program.usage;
    for (size_t at; (at = usage.find("usage: ")) != std::string::npos;) usage.erase(at, 7);
    const std::string want = Squeezed(usage);
    const std::string section = Section(ReadText(kSource / program.page), program.heading);
    const std::vector<std::string> blocks = IndentedBlocks(section);
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), want), blocks.end())
        << program.page << " (## " << program.heading << ") has no indented synopsis\n    " << want;
  }
}

// What --help names the parser takes, with a value where the help shows one; and the parser
// compares with no option the help does not name.
TEST(ProgramDocs, HelpAndParserNameTheSameOptions) {
  for (const Program& program : Programs()) {
    const std::map<std::string, std::string> helped = HelpOptions(program.help);
    EXPECT_EQ(OptionsIn(program.usage).size() + 2, helped.size())
        << program.name << ": the usage line and the help's option lines differ";
    if (program.parses) {
      EXPECT_FALSE(program.parses({"--no-such-option", "game"})) << program.name;
      for (const auto& [option, meta] : helped) {
        std::vector<std::string_view> args = {option};
        if (!meta.empty()) {
          const auto sample = kSampleValues.find(meta);
          ASSERT_NE(sample, kSampleValues.end()) << "no sample value for " << meta;
          args.push_back(sample->second);
        }
        args.push_back("game");
        EXPECT_TRUE(program.parses(args)) << program.name << " refuses " << option << " " << meta;
      }
    }
    const std::string source = ReadText(kSource / program.parser);
    ASSERT_FALSE(source.empty()) << program.parser;
    static const std::regex kLiteral("\"(--[a-z][a-z-]*)\"");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kLiteral);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(helped.count((*it)[1].str()))
          << program.parser << " knows " << (*it)[1] << ", which --help does not name";
    }
  }
}

// The checker's rule table on its page is the one in the code, row for row.
TEST(ProgramDocs, TheRuleTableIsTheCheckersOwn) {
  const std::string section =
      Section(ReadText(kSource / "docs/scenario-language.md"), "Finding mistakes");
  std::vector<std::string> documented;
  bool inTable = false;
  for (const std::string& line : Lines(section)) {
    if (line == "| Rule | Severity | Reports |") {
      inTable = true;
    } else if (inTable && line.rfind("| `", 0) == 0) {
      documented.push_back(line);
    } else if (inTable && line.rfind("|-", 0) != 0) {
      break;
    }
  }
  std::vector<std::string> rules;
  for (const Rule& rule : kRules) {
    rules.push_back("| `" + std::string(rule.name) + "` | " +
                    std::string(SeverityName(rule.severity)) + " | " +
                    std::string(rule.description) + " |");
  }
  EXPECT_EQ(documented, rules);
}

// The runner's event forms as --help lists them: "advance MS", "tick [N]", "pad a|b|… [down|up]".
std::vector<std::string> HelpEventForms() {
  const std::string help = HeadlessHelp();
  const size_t start = help.find("Events: ");
  if (start == std::string::npos) return {};
  const size_t end = help.find(';', start);
  std::string list;
  int depth = 0;
  for (char c : help.substr(start + 8, end - start - 8)) {
    depth += c == '(';
    if (depth == 0) list += c == '\n' ? ' ' : c;
    depth -= c == ')';
  }
  std::vector<std::string> forms;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(", ", at);
    if (comma == std::string::npos) comma = list.size();
    forms.push_back(Squeezed(list.substr(at, comma - at)));
    at = comma + 2;
  }
  return forms;
}

std::string Verb(const std::string& form) {
  return form.substr(0, form.find(' '));
}

// Event lines written from a form: the placeholders given values, "[x]" left out and put in, and
// each alternative of "a|b" once.
std::vector<std::string> Examples(const std::string& form) {
  static const std::map<std::string, std::string, std::less<>> kPlaceholders = {
      {"MS", "100"}, {"N", "1"},      {"X", "10"},          {"Y", "20"},     {"STATE", "ClickWait"},
      {"NAME", "A"}, {"ID", "40036"}, {"FILE", "shot.png"}, {"BUTTON", "a"}, {"V", "1"}};
  std::vector<std::vector<std::string>> choices;  // per word: its first choice, then the others
  std::istringstream words(form);
  for (std::string word; words >> word;) {
    const bool optional = word.front() == '[' && word.back() == ']';
    if (optional) word = word.substr(1, word.size() - 2);
    std::vector<std::string> alternatives;
    for (size_t at = 0; at <= word.size();) {
      size_t bar = word.find('|', at);
      if (bar == std::string::npos) bar = word.size();
      std::string alternative = word.substr(at, bar - at);
      const auto placeholder = kPlaceholders.find(alternative);
      alternatives.push_back(placeholder == kPlaceholders.end() ? alternative
                                                                : placeholder->second);
      at = bar + 1;
    }
    if (optional) alternatives.insert(alternatives.begin(), "");
    choices.push_back(alternatives);
  }
  auto line = [&](size_t word, size_t choice) {
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i) {
      const std::string& w = choices[i][i == word ? choice : 0];
      if (!w.empty()) text += (text.empty() ? "" : " ") + w;
    }
    return text;
  };
  std::vector<std::string> lines = {line(0, 0)};
  for (size_t i = 0; i < choices.size(); ++i) {
    for (size_t c = 1; c < choices[i].size(); ++c) lines.push_back(line(i, c));
  }
  return lines;
}

const fs::path kRunnerPage = "docs/headless-runner.md";

std::vector<std::string> DocEventForms() {
  std::vector<std::string> forms;
  for (const std::string& cell : FirstCells(Section(ReadText(kSource / kRunnerPage), "Events"))) {
    for (const std::string& span : CodeSpans(cell)) forms.push_back(span);
  }
  return forms;
}

// Both lists name the same events, and every form either writes is an event line the reader takes.
TEST(ProgramDocs, EveryEventOfTheRunnerIsDocumented) {
  const std::vector<std::string> helped = HelpEventForms();
  const std::vector<std::string> documented = DocEventForms();
  ASSERT_GT(helped.size(), 10u);
  ASSERT_GT(documented.size(), 10u);
  std::set<std::string> helpVerbs, docVerbs;
  for (const std::string& form : helped) helpVerbs.insert(Verb(form));
  for (const std::string& form : documented) docVerbs.insert(Verb(form));
  for (const std::string& verb : helpVerbs) {
    EXPECT_TRUE(docVerbs.count(verb)) << "the event " << verb << " has no row in " << kRunnerPage;
  }
  for (const std::string& verb : docVerbs) {
    EXPECT_TRUE(helpVerbs.count(verb))
        << kRunnerPage << " documents the event " << verb << ", which --help does not list";
  }
  std::set<int> buttons;
  for (const std::vector<std::string>* forms : {&helped, &documented}) {
    for (const std::string& form : *forms) {
      for (const std::string& line : Examples(form)) {
        const std::optional<Event> event = ParseEvent(line);
        EXPECT_TRUE(event && event->kind != Event::Kind::kNone)
            << "\"" << line << "\" (from `" << form << "`) is no event";
        if (event && event->kind == Event::Kind::kPad) buttons.insert(event->number);
      }
    }
  }
  EXPECT_EQ(buttons.size(), static_cast<size_t>(PadButton::kRight) + 1) << "pad buttons";
  // The event reader compares the first word with every verb it knows.
  const std::string source = ReadText(kSource / "tools/headless/event_script.cpp");
  static const std::regex kVerb("verb == \"([a-z-]+)\"");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), kVerb);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(helpVerbs.count((*it)[1].str()))
        << "the event reader knows " << (*it)[1] << ", which --help does not list";
  }
}

// The rows of `key`, `pad` and `until` name every key, button and state the reader takes.
TEST(ProgramDocs, TheEventRowsNameEveryKeyButtonAndState) {
  const std::string page = ReadText(kSource / kRunnerPage);
  auto spansOfLine = [&](std::string_view start) {
    const size_t at = page.find(start);
    EXPECT_NE(at, std::string::npos) << start;
    return at == std::string::npos ? std::vector<std::string>{}
                                   : CodeSpans(page.substr(at, page.find('\n', at) - at));
  };
  auto has = [](const std::vector<std::string>& spans, std::string_view name) {
    return std::find(spans.begin(), spans.end(), name) != spans.end();
  };
  const std::vector<std::string> keys = spansOfLine("| `key NAME`");
  for (const KeyName& key : KeyNames()) {
    EXPECT_TRUE(has(keys, key.name)) << "the key " << key.name << " is missing from its row";
  }
  const std::vector<std::string> pads = spansOfLine("| `pad BUTTON`");
  for (const std::string& form : HelpEventForms()) {
    if (Verb(form) != "pad") continue;
    for (const std::string& line : Examples(form.substr(0, form.find(' ', 4)))) {
      EXPECT_TRUE(has(pads, line.substr(4))) << "the button " << line << " is missing from its row";
    }
  }
  const std::vector<std::string> states = spansOfLine("The states `until` knows:");
  EXPECT_GT(states.size(), 5u);
  for (const std::string& state : states) {
    if (state == "until") continue;
    EXPECT_TRUE(ParseEvent("until " + state)) << state;
  }
}

// A heading's anchor as GitHub makes it: lower case, blanks to hyphens, other ASCII punctuation
// dropped, everything else kept.
std::string Anchor(std::string_view heading) {
  std::string anchor;
  for (char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(u));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> Anchors(const fs::path& page) {
  std::set<std::string> anchors;
  bool fenced = false;
  for (const std::string& line : Lines(ReadText(page))) {
    fenced ^= line.rfind("```", 0) == 0;
    if (fenced || line.empty() || line[0] != '#') continue;
    anchors.insert(Anchor(line.substr(line.find_first_not_of('#') + 1)));
  }
  return anchors;
}

std::vector<fs::path> MarkdownFiles() {
  std::vector<fs::path> files = {kSource / "README.md"};
  for (const char* folder : {"docs", "src", "tools", "tests", "bench", "fuzz", "games"}) {
    if (!fs::exists(kSource / folder)) continue;
    for (auto it = fs::recursive_directory_iterator(kSource / folder);
         it != fs::recursive_directory_iterator(); ++it) {
      // The browser tests' npm packages are others' pages, installed beside ours.
      if (it->is_directory() && it->path().filename() == "node_modules") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->path().extension() == ".md") files.push_back(it->path());
    }
  }
  return files;
}

// Every relative link and picture of the Markdown files leads to a file that exists, and a link
// with an anchor to a heading of that page; a path written as docs/NAME.md names a page there is.
TEST(ProgramDocs, EveryRelativeLinkLeadsSomewhere) {
  static const std::regex kLink("\\]\\(([^)\\s]+)\\)");
  static const std::regex kPagePath("(^|[\\s(`])(docs/[a-z0-9-]+\\.md)");
  int links = 0;
  for (const fs::path& file : MarkdownFiles()) {
    const std::string text = ReadText(file);
    const std::string name = fs::relative(file, kSource).string();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLink);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      ++links;
      const size_t hash = target.find('#');
      const fs::path linked = hash == 0 ? file : file.parent_path() / target.substr(0, hash);
      if (!fs::exists(linked)) {
        ADD_FAILURE() << name << " links to " << target << ", which is not there";
        continue;
      }
      if (hash != std::string::npos) {
        EXPECT_TRUE(Anchors(linked).count(target.substr(hash + 1)))
            << name << " links to " << target << ": no such heading";
      }
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPagePath);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(fs::exists(kSource / (*it)[2].str())) << name << " names " << (*it)[2];
    }
  }
  EXPECT_GT(links, 10);
}

}  // namespace
}  // namespace twd3
