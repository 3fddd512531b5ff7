#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace twd3 {

// Reading the files that come from outside (a game's folder, the player's settings): no file is
// read past the size its format can need, so that a huge or sparse file under a known name costs
// nothing, and running out of memory is an error like any other.

// The whole file `path` if it holds at most `maxBytes` bytes; otherwise nothing and why: the
// errors of open, EISDIR for a folder, EFBIG for a larger file (also one that grows past the cap
// while it is read), ENOMEM when memory runs out, or the error of the read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error);
// The same for a file the user named on the command line, which may also be a pipe from the shell.
std::optional<std::vector<uint8_t>> ReadNamedFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::error_code& error);
// The same for a file already open, read from where it stands to its end.
std::optional<std::vector<uint8_t>> ReadWholeFile(int fd, uint64_t maxBytes,
                                                  std::error_code& error);

}  // namespace twd3
