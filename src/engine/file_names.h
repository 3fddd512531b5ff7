#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

class Engine;
class GameFolder;
struct PluginTable;

// The file beside `name` in the game folder whose name is nearest to it (a likely typo, swapped
// letters included), as the disk spells it; empty when none is near.
std::string NearestFileName(const GameFolder& folder, const std::string& name);

// Why a picture that is there does not load when its format's plug-in line is missing from
// twd3.def, naming the line to add; empty otherwise.
std::string PluginLineCause(const GameFolder& folder, const std::string& name,
                            const PluginTable& plugins);

// Compares a file name as the scenario wrote it (`literalPos`: its opening quote) with the
// game folder's file, once per name: a warning when the file is found only by ignoring case.
void CheckFileSpelling(Engine& e, int32_t literalPos, const std::string& name);

// Why `name` does not load, for standard error (UTF-8): not in the game folder, or there but
// unreadable as the kind of file wanted.
// `literalPos` (the opening quote) gives the name as the author spelled it.
std::string MissingFileCause(Engine& e, int32_t literalPos, const std::string& name,
                             const char* kind);

// Warns at `literalPos` when `name` is not in the game folder (sounds, movies, cursors: the game
// goes on without them); otherwise checks its spelling.
void CheckMediaFile(Engine& e, int32_t literalPos, const std::string& name, const char* kind);

}  // namespace twd3
