#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/checker.h"
#include "engine/config.h"
#include "platform/game_folder.h"
#include "script/scenario_buffer.h"

namespace twd3 {

// A game folder as the editor sees it: its scenario files with the open documents' text (UTF-8)
// in place of the files', loaded and checked as twd3-check loads and checks the game.
class OpenGame {
 public:
  explicit OpenGame(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }
  const GameFolder& Folder() const { return folder_; }

  // `name` is the file's name in the folder ("0.txt"); the text replaces the file's until closed.
  void SetText(const std::string& name, std::string text);
  void Close(const std::string& name);
  bool AnyOpen() const { return !documents_.empty(); }
  // The open document's text (UTF-8), or null.
  const std::string* Text(std::string_view name) const;

  // Loads and checks the scenario again from the files and the open documents.
  void Check();
  const ScenarioBuffer& Buffer() const { return buffer_; }
  const std::vector<Diagnostic>& Diagnostics() const { return result_.diagnostics; }

 private:
  struct Document {
    std::string text;
    // Whether the file on disk is UTF-8 (the editor's text always is); a file still to be saved
    // counts as UTF-8, as the editor will save it so.
    bool fileIsUtf8 = true;
  };
  // Appends one scenario file to the buffer; false with a diagnostic when it cannot be loaded.
  bool Append(const std::string& name, bool scrambled, const Document* open,
              std::vector<uint8_t>& bytes, SourceMap& sources, bool& pendingTrail,
              std::vector<uint8_t>* original);

  std::filesystem::path root_;
  GameFolder folder_;
  AppConfig config_;
  // Upper-cased name -> document; the folder's names ignore case.
  std::map<std::string, Document, std::less<>> documents_;
  ScenarioBuffer buffer_;
  CheckResult result_;
};

// The name in upper case, as the folder's lookups and the buffer compare names.
std::string UpperName(std::string_view name);

}  // namespace twd3
