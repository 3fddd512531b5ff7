#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/plugin_table.h"
#include "platform/game_folder.h"
#include "script/diagnostic.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// The labels and choices of a scenario, by buffer position: what a route can reach.
struct GameInventory {
  struct Label {
    std::string name;  // without "*", Shift_JIS
    int32_t linePos = 0;
  };
  struct Option {
    std::string label;  // with "*", Shift_JIS
    int32_t labelPos = 0;
  };
  struct Select {
    int32_t pos = 0;  // the SELECT keyword
    std::vector<Option> options;
  };
  std::vector<Label> labels;  // first definitions, in scenario order
  std::vector<Select> selects;
};

struct CheckResult {
  std::vector<Diagnostic> diagnostics;
  GameInventory inventory;
  int errors = 0;
  int warnings = 0;
};

// Reads a game's scenario as the engine would load it and reports what would go wrong when it
// is played, without playing it, less what the scenario's ignore comments silence. Pictures are
// decoded by the plug-in lines of `plugins` (the game's twd3.def read into the built-in table).
// `latinText`: the game is played as Latin text (twd3.def's latin-text, or the player's choice).
CheckResult CheckGame(const GameFolder& folder,
                      const PluginTable& plugins = PluginTable::BuiltIn(), bool latinText = false);

// The same over a scenario already loaded from `folder` (the files named by the scenario are
// looked for there).
CheckResult CheckScenario(const ScenarioBuffer& buffer, const GameFolder& folder,
                          SourceTexts* texts, const PluginTable& plugins = PluginTable::BuiltIn(),
                          bool latinText = false);

}  // namespace twd3
