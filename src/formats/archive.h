#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace twd3 {

// Whether the archive handler named in twd3.def can be used. Every named handler is served by
// the built-in reader (zip, lha/lzh, 7z, rar, tar, and tar compressed with gzip, bzip2, xz, lzma
// or compress); an empty name, or the "none" that save files write for it, names none.
enum class ArchiveHandler { kBuiltIn, kUnavailable };
ArchiveHandler FindArchiveHandler(std::string_view archiveDllName);

// Guards against archives built to exhaust memory or time.
struct ArchiveLimits {
  uint64_t maxEntryBytes = uint64_t{256} << 20;
  // Bytes decompressed (read or skipped) per byte of archive, and a floor for small archives.
  uint64_t maxExpansion = 200;
  uint64_t minBudgetBytes = uint64_t{64} << 20;
  int maxEntries = 100000;
};

enum class ArchiveStatus {
  kExtracted,
  kNoSuchEntry,
  kUnreadable,  // not an archive we read, damaged, encrypted, or no such archive file
  kTooLarge,    // beyond ArchiveLimits
};

struct ArchiveEntry {
  ArchiveStatus status = ArchiveStatus::kUnreadable;
  std::vector<uint8_t> bytes;
};

// Extracts the entry `name` (Shift_JIS, letters in any case, "\" or "/" between folders) into
// memory. A name without a folder also matches an entry of that name inside a folder; the first
// matching entry in archive order wins.
ArchiveEntry ExtractArchiveEntry(const std::filesystem::path& archiveFile, std::string_view name,
                                 const ArchiveLimits& limits = {});
ArchiveEntry ExtractArchiveEntry(std::span<const uint8_t> archiveBytes, std::string_view name,
                                 const ArchiveLimits& limits = {});

// How entry names compare: letters without regard to case (outside two-byte characters), "\" and
// "/" alike, leading "./" and "/" ignored.
bool ArchiveNameMatches(std::string_view entryName, std::string_view wanted);

}  // namespace twd3
