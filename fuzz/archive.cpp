// Archives of every format we read: one lookup that finds a typical entry, one that walks the
// whole archive without finding anything, and the name comparison itself.

#include "formats/archive.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  twd3::ArchiveLimits limits;
  limits.maxEntryBytes = 16 << 20;
  limits.minBudgetBytes = 32 << 20;
  limits.maxEntries = 10000;
  const std::span<const uint8_t> bytes(data, size);
  twd3::ExtractArchiveEntry(bytes, "BG01.BMP", limits);
  twd3::ExtractArchiveEntry(bytes, "NO\\SUCH\\ENTRY", limits);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  twd3::ArchiveNameMatches(text.substr(0, size / 2), text.substr(size / 2));
  return 0;
}
