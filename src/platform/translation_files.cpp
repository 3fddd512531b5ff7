#include "platform/translation_files.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <variant>

#include "formats/bytes.h"

namespace twd3 {
namespace fs = std::filesystem;
namespace {

// A translation is never large; a bigger file is no translation of a game.
constexpr uintmax_t kMaxPoBytes = 16u << 20;

void Gather(const fs::path& dir, std::map<std::string, fs::path>& byCode) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (AsciiLower(p.extension().string()) != ".po" || !it->is_regular_file(ec)) continue;
    if (it->file_size(ec) > kMaxPoBytes || ec) continue;
    byCode[AsciiLower(p.stem().string())] = p;
  }
}

}  // namespace

std::string TranslationLabel(const PoCatalog& catalog, const std::string& code) {
  std::string team = PoHeaderField(catalog.header, "Language-Team");
  if (const size_t mail = team.find('<'); mail != std::string::npos) team.resize(mail);
  team = std::string(TrimBlanks(team));
  // msginit writes "none" for a translation no team made.
  if (!team.empty() && AsciiLower(team) != "none") return team;
  const std::string language = PoHeaderField(catalog.header, "Language");
  return language.empty() ? code : language;
}

std::vector<FoundTranslation> FindTranslations(
    const GameFolder& folder, std::string_view captionUtf8,
    const std::function<void(const std::string&)>& warn) {
  if (!ReadsPoFiles()) return {};
  const fs::path dataFolder = folder.WriteFallbackFor(captionUtf8);
  std::map<std::string, fs::path> byCode;
  const fs::path beside = folder.Disc() ? folder.Root().parent_path() : folder.Root();
  Gather(beside / "translations", byCode);
  if (!dataFolder.empty()) Gather(dataFolder / "translations", byCode);
  std::vector<FoundTranslation> found;
  for (const auto& [code, path] : byCode) {
    PoResult read = ReadPoFile(path.string());
    if (const PoError* error = std::get_if<PoError>(&read)) {
      if (warn) warn("translation left out: " + error->Text());
      continue;
    }
    auto catalog = std::make_shared<const PoCatalog>(std::move(std::get<PoCatalog>(read)));
    found.push_back({path.stem().string(), TranslationLabel(*catalog, path.stem().string()),
                     path.filename().string(), path, catalog});
  }
  return found;
}

const FoundTranslation* ChosenTranslation(const std::vector<FoundTranslation>& found,
                                          const std::string& choice) {
  const std::string wanted = AsciiLower(choice);
  if (wanted.empty() || wanted == "original") return nullptr;
  for (const FoundTranslation& t : found) {
    if (AsciiLower(t.code) == wanted) return &t;
  }
  for (const FoundTranslation& t : found) {
    const std::string code = AsciiLower(t.code);
    if (code.starts_with(wanted) && code.size() > wanted.size() &&
        (code[wanted.size()] == '_' || code[wanted.size()] == '-')) {
      return &t;
    }
  }
  return nullptr;
}

}  // namespace twd3
