#include "platform/setting_table.h"
#include "platform/window.h"

namespace twd3 {
namespace {

bool Holds(const std::vector<MenuEntry>& entries, int command) {
  for (const MenuEntry& e : entries) {
    if (e.IsPopup() ? Holds(e.entries, command)
                    : e.command == command && command != 0 && e.enabled) {
      return true;
    }
  }
  return false;
}

void Gather(const std::vector<MenuEntry>& entries, std::string& out) {
  for (const MenuEntry& e : entries) {
    out += e.label;
    out += e.shortcut;
    Gather(e.entries, out);
  }
}

}  // namespace

bool MenuEntry::Checked(const PlayerSettings& settings) const {
  if (checkedBy) return checkedBy();
  return checkSetting != nullptr && checkSetting->Value(settings) == checkValue;
}

bool MenuModel::Has(int command) const {
  return Holds(bar, command);
}

std::string MenuModel::AllText() const {
  std::string out;
  Gather(bar, out);
  return out;
}

}  // namespace twd3
