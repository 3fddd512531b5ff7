#include "engine/file_names.h"

#include <array>

#include "engine/engine.h"
#include "formats/sjis.h"
#include "graphics/plugin_table.h"
#include "platform/folder_names.h"

namespace twd3 {

std::string NearestFileName(const GameFolder& folder, const std::string& name) {
  const std::vector<std::string> names = NamesBeside(folder, name);
  std::vector<std::string> upper;
  upper.reserve(names.size());
  for (const std::string& n : names) {
    std::string u = AsciiUpper(n);
    for (char& c : u) {
      if (c == '/') c = '\\';
    }
    upper.push_back(std::move(u));
  }
  std::string key = AsciiUpper(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  const std::vector<std::string_view> views(upper.begin(), upper.end());
  const std::string nearest = NearestWord(key, views);
  if (nearest.empty()) return {};
  for (size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] == nearest) return names[i];
  }
  return {};
}

std::string PluginLineCause(const GameFolder& folder, const std::string& name,
                            const PluginTable& plugins) {
  std::array<uint8_t, 16> head{};
  std::error_code error;
  const size_t got = folder.ReadInto(name, head, error);
  const std::string line = MissingPluginLine(name, plugins, std::span(head.data(), got));
  if (line.empty()) return {};
  return "twd3.def has no plug-in line for ." + PictureExtension(name) +
         " pictures: add the line " + line + " to twd3.def";
}

void CheckFileSpelling(Engine& e, int32_t literalPos, const std::string& name) {
  if (name.empty() || !e.folder.NamesHaveCase() || !e.checkedNames.insert(name).second) return;
  const std::optional<std::filesystem::path> path = e.folder.Find(name);
  if (!path) return;
  std::string written =
      OriginalSpelling(e.script.scenario, &e.sourceTexts, int64_t{literalPos} + 1, name.size());
  for (char& c : written) {
    if (c == '\\') c = '/';
  }
  const std::string actual = path->lexically_relative(e.folder.Root()).generic_string();
  if (written.empty() || written == actual) return;
  e.Warning(literalPos,
            "\"" + SjisToUtf8(written) + "\" is found only by ignoring case: the file is \"" +
                actual + "\"");
}

std::string MissingFileCause(Engine& e, int32_t literalPos, const std::string& name,
                             const char* kind) {
  std::string written =
      OriginalSpelling(e.script.scenario, &e.sourceTexts, int64_t{literalPos} + 1, name.size());
  // A name over several lines is a string whose closing quote is missing: a later string's
  // opening quote closed it.
  if (name.find('\n') != std::string::npos) return "the string that starts here is not closed";
  const std::string shown = "\"" + SjisToUtf8(written.empty() ? name : written) + "\"";
  if (e.pictures.archiveMode && std::string_view(kind) == "picture") {
    return "the " + std::string(kind) + " " + shown + " is not in the archive \"" +
           SjisToUtf8(e.pictures.archiveFileName) + "\"";
  }
  std::error_code why;
  if (!e.folder.Find(name, why)) {
    if (why == FolderError::kLeadsOutside) {
      return "the " + std::string(kind) + " " + shown +
             " lies outside the game folder: a link on the way leads out of it";
    }
    const std::string nearest = NearestFileName(e.folder, name);
    return "no " + std::string(kind) + " " + shown + " in the game folder" +
           (nearest.empty() ? "" : "; did you mean \"" + SjisToUtf8(nearest) + "\"?");
  }
  if (std::string_view(kind) == "picture") {
    const std::string plugin = PluginLineCause(e.folder, name, e.config.plugins);
    if (!plugin.empty()) return "the picture " + shown + " cannot be loaded: " + plugin;
  }
  return "the " + std::string(kind) + " " + shown + " cannot be read";
}

void CheckMediaFile(Engine& e, int32_t literalPos, const std::string& name, const char* kind) {
  if (!e.folder.Exists(name)) {
    if (e.checkedNames.insert(name).second) e.Warning(literalPos, MissingFileCause(e, literalPos, name, kind));
    return;
  }
  CheckFileSpelling(e, literalPos, name);
}

}  // namespace twd3
