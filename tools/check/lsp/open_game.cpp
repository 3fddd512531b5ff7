#include "check/lsp/open_game.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "app/config_file.h"
#include "formats/sjis.h"
#include "script/lexer.h"
#include "script/scenario_loader.h"

namespace twd3 {

std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

OpenGame::OpenGame(std::filesystem::path root) : root_(root), folder_(std::move(root)) {
  // The plug-in lines decide which pictures load, as twd3-check reads them.
  if (const std::optional<std::vector<uint8_t>> bytes =
          folder_.Read("twd3.def", kMaxConfigFileBytes)) {
    ParseConfig(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                config_);
  }
}

void OpenGame::SetText(const std::string& name, std::string text) {
  const std::string key = UpperName(name);
  auto it = documents_.find(key);
  if (it == documents_.end()) {
    Document document;
    if (const std::optional<std::vector<uint8_t>> bytes = folder_.Read(name, kMaxScenarioBytes)) {
      document.fileIsUtf8 = IsUtf8Scenario(*bytes);
    }
    it = documents_.emplace(key, std::move(document)).first;
  }
  it->second.text = std::move(text);
}

void OpenGame::Close(const std::string& name) {
  const auto it = documents_.find(UpperName(name));
  if (it != documents_.end()) documents_.erase(it);
}

const std::string* OpenGame::Text(std::string_view name) const {
  const auto it = documents_.find(UpperName(name));
  return it == documents_.end() ? nullptr : &it->second.text;
}

bool OpenGame::Append(const std::string& name, bool scrambled, const Document* open,
                      std::vector<uint8_t>& bytes, SourceMap& sources, bool& pendingTrail,
                      std::vector<uint8_t>* original) {
  auto fail = [&](Diagnostic d) {
    d.file = name;
    ++result_.errors;
    result_.diagnostics.push_back(std::move(d));
    return false;
  };
  std::vector<uint8_t> text;
  bool utf8 = false;
  if (open) {
    Cp932Conversion converted = Utf8ToCp932Strict(std::span(
        reinterpret_cast<const uint8_t*>(open->text.data()), open->text.size()));
    if (converted.badOffset >= 0) {
      const std::string_view before = std::string_view(open->text).substr(0, converted.badOffset);
      ScenarioLoad::BadCharacter bad;
      bad.file = name;
      bad.line = static_cast<int32_t>(std::count(before.begin(), before.end(), '\n')) + 1;
      const size_t lineStart = before.rfind('\n') + 1;  // npos + 1 is 0
      const std::string_view head = before.substr(lineStart);
      bad.column = 1 + static_cast<int32_t>(std::count_if(head.begin(), head.end(), [](char c) {
                     return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                   }));
      bad.character = converted.badCharacter;
      const size_t lineEnd = open->text.find('\n', converted.badOffset);
      bad.lineText = open->text.substr(lineStart, lineEnd == std::string::npos
                                                      ? std::string::npos
                                                      : lineEnd - lineStart);
      return fail(BadCharacterDiagnostic(bad));
    }
    text = std::move(converted.bytes);
    // Read as a text-mode file: CR LF arrives as LF, Ctrl-Z ends the text.
    size_t stored = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 0x1A) break;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      text[stored++] = text[i];
    }
    text.resize(stored);
    if (original) *original = text;
    utf8 = open->fileIsUtf8;
  } else {
    std::error_code error;
    std::optional<std::vector<uint8_t>> read = folder_.Read(name, kMaxScenarioBytes, error);
    if (!read) {
      Diagnostic d;
      d.message = "cannot read the file: " + error.message();
      return fail(std::move(d));
    }
    text = std::move(*read);
    ScenarioLoad::BadCharacter bad;
    if (!DecodeScenarioFile(text, scrambled, utf8, &bad)) {
      bad.file = name;
      return fail(BadCharacterDiagnostic(bad));
    }
  }
  // Decoded, the text is scrambled again, so that it is folded as the loader folds an .scp file:
  // without a second text-mode reading.
  for (uint8_t& b : text) b ^= kScrambleKey;
  if (bytes.size() + text.size() + 2 > kMaxScenarioBytes) {
    Diagnostic d;
    d.message = "the scenario files hold more than 256 MB together";
    return fail(std::move(d));
  }
  const size_t start = bytes.size();
  AppendScenarioFile(text, true, pendingTrail, bytes);
  sources.files.push_back({name, static_cast<int32_t>(start),
                           static_cast<int32_t>(bytes.size() - start - 1), scrambled, utf8});
  sources.AddLines(bytes);
  return true;
}

void OpenGame::Check() {
  result_ = CheckResult{};
  buffer_ = ScenarioBuffer{};
  std::vector<uint8_t> bytes;
  SourceMap sources;
  bool pendingTrail = false;
  // The open documents' texts as the author wrote them, for the checker's names and lines.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> originals;
  for (int n = 0;; ++n) {
    const std::string txt = std::to_string(n) + ".txt";
    const std::string scp = std::to_string(n) + ".scp";
    const Document* open = nullptr;
    if (const auto it = documents_.find(UpperName(txt)); it != documents_.end()) open = &it->second;
    std::string name;
    bool scrambled = false;
    if (open || folder_.Size(txt)) {
      name = txt;
    } else if (folder_.Size(scp)) {
      name = scp;
      scrambled = true;
    } else {
      break;
    }
    // An open document keeps the spelling the folder gives its file.
    if (const std::optional<std::filesystem::path> found = folder_.Find(name)) {
      name = found->filename().string();
    }
    std::vector<uint8_t> original;
    if (!Append(name, scrambled, open, bytes, sources, pendingTrail, open ? &original : nullptr)) {
      return;
    }
    if (open) originals.emplace_back(static_cast<int32_t>(sources.files.size() - 1),
                                     std::move(original));
  }
  if (sources.files.empty()) {
    Diagnostic d;
    d.file = "0.txt";
    d.message = "no scenario: the game folder has no 0.txt or 0.scp";
    result_.diagnostics.push_back(std::move(d));
    return;
  }
  bytes.push_back(0);
  buffer_.labels = BuildLabelIndex(bytes);
  buffer_.sources = std::move(sources);
  buffer_.bytes = std::move(bytes);
  SourceTexts texts(folder_);
  for (auto& [index, text] : originals) texts.Provide(buffer_, index, std::move(text));
  result_ = CheckScenario(buffer_, folder_, &texts, config_.plugins, config_.latinText);
}

}  // namespace twd3
