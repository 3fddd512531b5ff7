#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "check/checker.h"
#include "script/route_coverage.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// A route coverage file: plain text, one item a line, fields separated by single spaces.
//
//   # twd3 coverage 1
//   label 0.txt:2 *START 1
//   select 0.txt:20 1
//   option 0.txt:20 1 *LEFT 1
//   option 0.txt:20 2 *RIGHT 0
//
// `label FILE:LINE NAME COUNT` — a label line and how many times the route reached it (jumped
// to it or passed it); `select FILE:LINE COUNT` — a SELECT statement and how many times it was
// shown; `option FILE:LINE N LABEL COUNT` — its option N (from 1), the option's label and how
// many times it was taken. Every label and option of the game is listed, reached or not, so
// files of several routes merge by adding the counts. Names are UTF-8; lines beginning with "#"
// are comments.
struct CoverageItem {
  std::string kind;   // label, select, option
  std::string place;  // FILE:LINE
  int option = 0;     // option number (option)
  std::string name;   // label name (label, option)
  long long count = 0;
};

struct Coverage {
  // Keyed by kind, place and option number, in file order of first appearance.
  std::vector<CoverageItem> items;
};

// The coverage file of one route through a loaded scenario.
std::string WriteCoverage(const ScenarioBuffer& buffer, const GameInventory& inventory,
                          const RouteCoverage& route);

// Adds the items of one coverage file to `into`; false (with the line in `error`) when a line
// cannot be read.
bool MergeCoverage(std::string_view text, Coverage& into, std::string& error);

// The labels, SELECT statements and options that no route reached, as warnings.
std::vector<Diagnostic> Unreached(const Coverage& coverage);

// The labels of a game (its inventory over its loaded scenario) that no coverage item names, by
// name: labels written since the routes were played, or in files they never loaded. Warnings at
// the labels' lines.
std::vector<Diagnostic> Unnamed(const Coverage& coverage, const ScenarioBuffer& buffer,
                                const GameInventory& inventory);

}  // namespace twd3
