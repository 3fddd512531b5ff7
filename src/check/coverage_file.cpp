#include "check/coverage_file.h"

#include <map>
#include <set>

#include "check/rules.h"
#include "formats/bytes.h"
#include "formats/decimal.h"
#include "formats/sjis.h"

namespace twd3 {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::optional<long long> Number(std::string_view text) {
  const std::optional<long long> value = ParseDecimal<long long>(text);
  if (value && *value < 0) return std::nullopt;
  return value;
}

// "0.txt:12" split into file and line.
bool SplitPlace(const std::string& place, std::string& file, int& line) {
  const size_t colon = place.rfind(':');
  if (colon == std::string::npos) return false;
  file = place.substr(0, colon);
  auto n = Number(std::string_view(place).substr(colon + 1));
  if (!n || *n > INT32_MAX) return false;
  line = static_cast<int>(*n);
  return true;
}

}  // namespace

std::string WriteCoverage(const ScenarioBuffer& buffer, const GameInventory& inventory,
                          const RouteCoverage& route) {
  const SourceMap& map = buffer.sources;
  std::string out = "# twd3 coverage 1\n";
  for (const GameInventory::Label& label : inventory.labels) {
    auto reached = route.labelsReached.find(label.linePos);
    out += "label " + map.Where(buffer.bytes, label.linePos) + " *" + SjisToUtf8(label.name) + " " +
           std::to_string(reached == route.labelsReached.end() ? 0 : reached->second) + "\n";
  }
  for (const GameInventory::Select& select : inventory.selects) {
    const std::string place = map.Where(buffer.bytes, select.pos);
    auto shown = route.selectsOffered.find(select.pos);
    out += "select " + place + " " +
           std::to_string(shown == route.selectsOffered.end() ? 0 : shown->second) + "\n";
    for (size_t i = 0; i < select.options.size(); ++i) {
      auto taken = route.optionsTaken.find({select.pos, static_cast<int32_t>(i)});
      out += "option " + place + " " + std::to_string(i + 1) + " " +
             SjisToUtf8(select.options[i].label) + " " +
             std::to_string(taken == route.optionsTaken.end() ? 0 : taken->second) + "\n";
    }
  }
  return out;
}

bool MergeCoverage(std::string_view text, Coverage& into, std::string& error) {
  std::map<std::tuple<std::string, std::string, int>, size_t> index;
  for (size_t i = 0; i < into.items.size(); ++i) {
    const CoverageItem& item = into.items[i];
    index[{item.kind, item.place, item.option}] = i;
  }
  for (const std::string_view line : TextLines(text)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> f = Fields(line);
    CoverageItem item;
    item.kind = std::string(f[0]);
    std::optional<long long> count;
    std::string file;
    int lineNumber = 0;
    if (item.kind == "label" && f.size() == 4) {
      item.place = std::string(f[1]);
      item.name = std::string(f[2]);
      count = Number(f[3]);
    } else if (item.kind == "select" && f.size() == 3) {
      item.place = std::string(f[1]);
      count = Number(f[2]);
    } else if (item.kind == "option" && f.size() == 5) {
      item.place = std::string(f[1]);
      auto n = Number(f[2]);
      if (!n || *n < 1 || *n > 9) count.reset();
      item.option = n ? static_cast<int>(*n) : 0;
      item.name = std::string(f[3]);
      count = item.option > 0 ? Number(f[4]) : std::nullopt;
    }
    if (!count || !SplitPlace(item.place, file, lineNumber)) {
      error = std::string(line);
      return false;
    }
    item.count = *count;
    auto [it, added] = index.try_emplace({item.kind, item.place, item.option}, into.items.size());
    if (added) {
      into.items.push_back(std::move(item));
    } else {
      into.items[it->second].count += item.count;
    }
  }
  return true;
}

std::vector<Diagnostic> Unreached(const Coverage& coverage) {
  std::vector<Diagnostic> out;
  std::map<std::string, long long> selectShown;
  for (const CoverageItem& item : coverage.items) {
    if (item.kind == "select") selectShown[item.place] += item.count;
  }
  for (const CoverageItem& item : coverage.items) {
    if (item.count > 0) continue;
    Diagnostic d;
    Tag(d, RuleNamed("unreached"));
    SplitPlace(item.place, d.file, d.line);
    if (item.kind == "label") {
      d.message = "no route reached label " + item.name;
    } else if (item.kind == "select") {
      d.message = "no route reached this SELECT";
    } else if (selectShown[item.place] > 0) {
      d.message = "no route took option " + std::to_string(item.option) + " (" + item.name +
                  ") of this SELECT";
    } else {
      continue;  // the SELECT itself is listed
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<Diagnostic> Unnamed(const Coverage& coverage, const ScenarioBuffer& buffer,
                                const GameInventory& inventory) {
  std::set<std::string> named;
  for (const CoverageItem& item : coverage.items) {
    if (item.kind == "label") named.insert(item.name);
  }
  std::vector<Diagnostic> out;
  for (const GameInventory::Label& label : inventory.labels) {
    const std::string name = "*" + SjisToUtf8(label.name);
    if (named.count(name)) continue;
    Diagnostic d;
    Tag(d, RuleNamed("unnamed-label"));
    SplitPlace(buffer.sources.Where(buffer.bytes, label.linePos), d.file, d.line);
    d.message = "no coverage file names label " + name;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace twd3
