#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace twd3 {

// Creates or replaces `path` so that a crash, a kill or a full disk at any moment leaves either
// the old file or the new one whole: the bytes go to a temporary file in the same folder, are
// flushed to the disk, and the temporary file is renamed over the old one before the folder itself
// is flushed. False when the new file is not in place; the old one is then untouched. The
// temporary file is named ".NAME.twd3-PID-N.tmp", so that its writer can be recognised.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// The same for the file `name` of the open folder `dir` (any descriptor the *at calls take), so
// that no path is walked again between finding the folder and writing into it. `error`, when
// given, says why the file is not in place.
bool WriteFileAtomicallyAt(int dir, const std::string& name, std::span<const uint8_t> bytes,
                           std::error_code* error = nullptr);

// Removes from `dir` the temporary files that writers killed between making and renaming them
// left behind: ours by their name and owner, of processes that are gone. Any other file stays.
void RemoveStaleTemporaries(const std::filesystem::path& dir);

// Whether this process can create files in `dir`, found out by creating one and removing it
// again (permission bits say nothing to root, nor about a read-only mount).
bool FolderWritable(const std::filesystem::path& dir);

}  // namespace twd3
