#include "engine/command_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace twd3 {
namespace {

struct Entry {
  std::string_view keyword;
  CommandHandler handler;
};

#define TWD3_COMMAND_ENTRY(keyword, handler, ...) Entry{keyword, &handler},
constexpr Entry kUnsorted[] = {TWD3_COMMANDS(TWD3_COMMAND_ENTRY)};
#undef TWD3_COMMAND_ENTRY

// Open addressing over a power of two: one hash and, nearly always, one comparison a statement.
constexpr size_t kSlots = 512;
static_assert(std::size(kUnsorted) * 2 <= kSlots);

constexpr size_t Hash(std::string_view keyword) {
  uint32_t h = 2166136261u;
  for (const char c : keyword) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h & (kSlots - 1);
}

constexpr auto kSlotsTable = [] {
  std::array<Entry, kSlots> table{};
  for (const Entry& entry : kUnsorted) {
    size_t slot = Hash(entry.keyword);
    // A taken slot is told by its keyword: GCC under UBSan cannot compare a function's address
    // with null in a constant expression.
    while (!table[slot].keyword.empty()) slot = (slot + 1) & (kSlots - 1);
    table[slot] = entry;
  }
  return table;
}();

}  // namespace

CommandHandler FindCommand(std::string_view keyword) {
  for (size_t slot = Hash(keyword);; slot = (slot + 1) & (kSlots - 1)) {
    const Entry& entry = kSlotsTable[slot];
    if (!entry.handler) return nullptr;
    if (entry.keyword.size() != keyword.size()) continue;
    // Keywords are a few bytes: a plain loop beats a call to memcmp.
    size_t i = 0;
    while (i < keyword.size() && keyword[i] == entry.keyword[i]) ++i;
    if (i == keyword.size()) return entry.handler;
  }
}

}  // namespace twd3
