#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace twd3 {

// The player's own folders, after the XDG base directory rules: an absolute $XDG_CONFIG_HOME or
// $XDG_DATA_HOME, else ~/.config and ~/.local/share. Empty when neither is known.
std::filesystem::path ConfigHome();
std::filesystem::path DataHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path StateHome();
// XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else the home folder.
std::filesystem::path PicturesDir();

// The value that a user-dirs.dirs text gives KEY ("$HOME/…" or an absolute path), with $HOME
// replaced by `home`; empty when the key is not there or its value is unusable.
std::filesystem::path UserDirFromText(std::string_view text, std::string_view key,
                                      const std::filesystem::path& home);

// A name made safe to be one folder or file name: letters, digits, '-', '_', '.' and any
// non-ASCII UTF-8 kept, runs of anything else turned into one '_', no leading dot, at most
// `maxBytes` bytes (cut at a character boundary).
std::string SanitiseFileName(std::string_view utf8, size_t maxBytes = 80);

}  // namespace twd3
