#include "engine/command_table.h"

#include <algorithm>
#include <array>

namespace twd3 {
namespace {

struct Entry {
  std::string_view keyword;
  CommandHandler handler;
};

#define TWD3_COMMAND_ENTRY(keyword, handler, ...) Entry{keyword, &handler},
constexpr Entry kUnsorted[] = {TWD3_COMMANDS(TWD3_COMMAND_ENTRY)};
#undef TWD3_COMMAND_ENTRY

constexpr auto kSorted = [] {
  std::array<Entry, std::size(kUnsorted)> table{};
  std::copy(std::begin(kUnsorted), std::end(kUnsorted), table.begin());
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return a.keyword < b.keyword; });
  return table;
}();

}  // namespace

CommandHandler FindCommand(std::string_view keyword) {
  auto it = std::lower_bound(kSorted.begin(), kSorted.end(), keyword,
                             [](const Entry& e, std::string_view k) { return e.keyword < k; });
  if (it != kSorted.end() && it->keyword == keyword) return it->handler;
  return nullptr;
}

}  // namespace twd3
