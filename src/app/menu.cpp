#include "app/menu.h"

#include <string>

#include "app/engine_window.h"
#include "engine/backlog_view.h"
#include "engine/language_choice.h"
#include "engine/player_actions.h"
#include "engine/slot_menu.h"
#include "platform/setting_table.h"

namespace twd3 {
namespace {

constexpr MenuGroup kGroups[] = {MenuGroup::kReading, MenuGroup::kPicture, MenuGroup::kSound,
                                 MenuGroup::kSaving};

MenuEntry Entry(std::string label, int command, std::string shortcut = {}) {
  MenuEntry e;
  e.label = std::move(label);
  e.command = command;
  e.shortcut = std::move(shortcut);
  return e;
}

MenuEntry Popup(std::string label) {
  MenuEntry e;
  e.label = std::move(label);
  return e;
}

MenuEntry Separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}

// A number's value as its popup names it: "1 (遅い)", "5 (標準)", "7".
std::string ValueLabel(const SettingRow& row, int value) {
  std::string label = std::to_string(value);
  const PlayerSettings defaults;
  if (value == row.Value(defaults)) return label + " (標準)";
  if (value == row.low && !row.lowWord.empty()) return label + " (" + std::string(row.lowWord) + ")";
  if (value == row.high && !row.highWord.empty()) {
    return label + " (" + std::string(row.highWord) + ")";
  }
  return label;
}

// The player changed a setting from the menu (or its key): kept, and shown.
void SettingChanged(EngineWindow& w, const SettingRow& row) {
  Engine& e = w.engine;
  if (&row == &SettingOf(&PlayerSettings::autoMode)) e.reading.waitStartMs = e.clock.NowMs();
  if (row.kept) e.host.SaveSettings();
  if (row.repaints) e.window.RequestRepaint();
}

}  // namespace

MenuEntry& AppMenu::Add(std::vector<MenuEntry>& to, MenuEntry entry, Action action) {
  if (action) actions_.emplace_back(entry.command, std::move(action));
  to.push_back(std::move(entry));
  return to.back();
}

void AppMenu::AddSettings(std::vector<MenuEntry>& to) {
  for (MenuGroup group : kGroups) {
    if (!to.empty() && !to.back().separator) to.push_back(Separator());
    for (const SettingRow& row : SettingRows()) {
      if (row.menuGroup != group || row.menuLabel.empty()) continue;
      if (row.kind == SettingKind::kFlag) {
        MenuEntry e = Entry(std::string(row.menuLabel), row.command, std::string(row.shortcut));
        e.checkSetting = &row;
        Add(to, std::move(e), [&row](EngineWindow& w) {
          PlayerSettings& s = w.engine.host.Settings();
          row.SetValue(s, row.Value(s) == 0 ? 1 : 0);
          SettingChanged(w, row);
        });
        continue;
      }
      MenuEntry& popup = Add(to, Popup(std::string(row.menuLabel)), nullptr);
      for (int value = row.low; value <= row.high; value += row.menuStep) {
        MenuEntry e =
            Entry(ValueLabel(row, value), row.command + (value - row.low) / row.menuStep);
        e.checkSetting = &row;
        e.checkValue = value;
        Add(popup.entries, std::move(e), [&row, value](EngineWindow& w) {
          row.SetValue(w.engine.host.Settings(), value);
          SettingChanged(w, row);
        });
      }
    }
  }
}

void AppMenu::AddLanguages(std::vector<MenuEntry>& to, const Engine& engine) {
  const auto& found = engine.config.translations;
  if (found.empty()) return;
  to.push_back(Separator());
  MenuEntry& popup = Add(to, Popup("言語"), nullptr);
  constexpr int kMostLanguages = 9;
  for (int i = -1; i < static_cast<int>(found.size()) && i < kMostLanguages; ++i) {
    MenuEntry e = Entry(i < 0 ? "原文" : found[i].label, kCmdOriginal + 1 + i);
    e.checkedBy = [&engine, i] { return LanguageShown(engine, i); };
    Add(popup.entries, std::move(e), [i](EngineWindow& w) { ChooseLanguage(w.engine, i); });
  }
  Add(to, Entry("原文と訳を切り替え", kCmdSwitchLanguage, "L"),
      [](EngineWindow& w) { SwitchLanguage(w.engine); });
}

AppMenu::AppMenu(bool withFilePopup, const Engine* engine) {
  std::vector<MenuEntry>& bar = model_.bar;
  if (withFilePopup) {
    MenuEntry& file = Add(bar, Popup("ファイル"), nullptr);
    Add(file.entries, Entry("ロード", kCmdLoad),
        [](EngineWindow& w) { SlotMenuCommand(w.engine, true); });
    Add(file.entries, Entry("セーブ", kCmdSave),
        [](EngineWindow& w) { SlotMenuCommand(w.engine, false); });
  }
  Add(bar, Entry("サイズ変更", kCmdFullScreen), [](EngineWindow& w) { w.ToggleFullScreen(); });
  Add(bar, Entry("次の選択肢まで進む", kCmdSkip), [](EngineWindow& w) { w.SkipToChoice(); });
  Add(bar, Entry("最初から", kCmdRestart), [](EngineWindow& w) { w.Restart(); });
  Add(bar, Entry("バージョン情報", kCmdVersion),
      [](EngineWindow& w) { w.engine.ShowBox(Message("Talewind 3 Version 2.32")); });
  Add(bar, Entry("終了", kCmdExit), [](EngineWindow& w) { w.engine.window.PostClose(); });

  MenuEntry& settings = Add(bar, Popup("設定"), nullptr);
  AddSettings(settings.entries);
  settings.entries.push_back(Separator());
  Add(settings.entries, Entry("バックログ", kCmdBacklog, "PageUp"),
      [](EngineWindow& w) { OpenBacklog(w.engine); });
  Add(settings.entries, Entry("巻き戻し", kCmdRollback, "R"),
      [](EngineWindow& w) { Rollback(w.engine); });
  if (withFilePopup) {
    Add(settings.entries, Entry("クイックセーブ", kCmdQuickSave, "F5"),
        [](EngineWindow& w) { QuickSave(w.engine); });
    Add(settings.entries, Entry("クイックロード", kCmdQuickLoad, "F9"),
        [](EngineWindow& w) { QuickLoad(w.engine); });
  }
  if (engine) AddLanguages(settings.entries, *engine);
}

bool AppMenu::Run(int command, EngineWindow& window) const {
  for (const auto& [id, action] : actions_) {
    if (id == command) {
      action(window);
      return true;
    }
  }
  return false;
}

}  // namespace twd3
