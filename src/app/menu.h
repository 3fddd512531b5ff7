#pragma once

#include <functional>
#include <vector>

#include "platform/window.h"

namespace twd3 {

class Engine;
class EngineWindow;

// The menu as the player finds it in every host: the bar, its popups, each entry's label,
// shortcut, check mark and the action it runs. The player's settings come from their table
// (platform/setting_table.h), each in its group of 設定; the rest are the game's own commands.
// The hosts draw Model() and post the command picked; EngineWindow runs it here.
class AppMenu {
 public:
  // Without the file popup (twd3.def's autosave), neither it nor the quick slots are there.
  // With the engine, the 言語 popup lists the translations found for its game (when there are any).
  explicit AppMenu(bool withFilePopup, const Engine* engine = nullptr);

  const MenuModel& Model() const { return model_; }
  bool Has(int command) const { return model_.Has(command); }
  // Runs the command's action; false when the menu holds no such entry.
  bool Run(int command, EngineWindow& window) const;

 private:
  using Action = std::function<void(EngineWindow&)>;
  MenuEntry& Add(std::vector<MenuEntry>& to, MenuEntry entry, Action action);
  void AddSettings(std::vector<MenuEntry>& to);
  void AddLanguages(std::vector<MenuEntry>& to, const Engine& engine);

  MenuModel model_;
  std::vector<std::pair<int, Action>> actions_;
};

}  // namespace twd3
