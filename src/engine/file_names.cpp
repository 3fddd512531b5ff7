#include "engine/file_names.h"

#include "engine/engine.h"
#include "formats/sjis.h"

namespace twd3 {

void CheckFileSpelling(Engine& e, int32_t literalPos, const std::string& name) {
  if (name.empty() || !e.checkedNames.insert(name).second) return;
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
    return "no " + std::string(kind) + " " + shown + " in the game folder";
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
