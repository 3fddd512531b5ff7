// twd3-check: reads a game without playing it, or merges route coverage files.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/config_file.h"
#include "check/check_options.h"
#include "check/checker.h"
#include "check/coverage_file.h"
#include "check/diagnostics_json.h"
#include "check/lsp/lsp_server.h"
#include "check/translation_checks.h"
#include "check/lsp/message_stream.h"
#include "check/rules.h"
#include "formats/file_reading.h"
#include "formats/sjis.h"
#include "platform/game_folder.h"
#include "platform/game_source.h"
#include "script/scenario_loader.h"
#include "version.h"

namespace {

// A coverage file lists each label and option of a game once, in a line not much longer than the
// scenario's own line for it, and the scenario holds at most 256 MB.
constexpr uint64_t kMaxCoverageFileBytes = uint64_t{1} << 30;

int Report(const std::vector<twd3::Diagnostic>& diagnostics, bool json) {
  if (json) {
    std::fputs(twd3::DiagnosticsJson(diagnostics).c_str(), stdout);
  } else {
    for (const twd3::Diagnostic& d : diagnostics) {
      std::fputs(twd3::FormatDiagnostic(d).c_str(), stdout);
    }
  }
  return 0;
}

// A game among the coverage files: a folder, a drive or a disc image.
bool IsGame(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return true;
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return true;
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* image : {".cue", ".ccd", ".mds", ".iso", ".bin", ".img", ".mdf"}) {
    if (ext == image) return true;
  }
  return false;
}

int MergeRuns(const twd3::CheckOptions& options) {
  twd3::Coverage merged;
  std::optional<std::string> game;
  for (const std::string& path : options.paths) {
    if (IsGame(path)) {
      if (game) {
        std::fprintf(stderr, "twd3-check: --coverage takes one game, not %s and %s\n",
                     game->c_str(), path.c_str());
        return 2;
      }
      game = path;
      continue;
    }
    std::error_code readError;
    const std::optional<std::vector<uint8_t>> text =
        twd3::ReadNamedFile(path, kMaxCoverageFileBytes, readError);
    if (!text) {
      std::fprintf(stderr, "twd3-check: cannot read %s: %s\n", path.c_str(),
                   readError.message().c_str());
      return 2;
    }
    std::string error;
    if (!twd3::MergeCoverage(
            std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), merged,
            error)) {
      std::fprintf(stderr, "twd3-check: %s: cannot read the line: %s\n", path.c_str(),
                   error.c_str());
      return 2;
    }
  }
  std::vector<twd3::Diagnostic> unreached = twd3::Unreached(merged);
  if (game) {
    std::string sourceError;
    const std::optional<twd3::GameSource> source = twd3::OpenGameSource(*game, sourceError);
    if (!source) {
      std::fprintf(stderr, "twd3-check: %s\n", sourceError.c_str());
      return 2;
    }
    const twd3::GameFolder folder(source->root, source->disc);
    twd3::ScenarioBuffer buffer;
    if (!twd3::LoadScenario(folder, buffer).Loaded()) {
      std::fprintf(stderr, "twd3-check: no scenario in %s\n", game->c_str());
      return 2;
    }
    const twd3::CheckResult checked = twd3::CheckScenario(buffer, folder, nullptr);
    for (twd3::Diagnostic& d : twd3::Unnamed(merged, buffer, checked.inventory)) {
      unreached.push_back(std::move(d));
    }
  }
  twd3::SilenceRules(options.noWarn, unreached);
  Report(unreached, options.json);
  // Only what the author silenced with --no-warn leaves nothing to report.
  return std::any_of(unreached.begin(), unreached.end(),
                     [](const twd3::Diagnostic& d) { return d.rule != "unknown-rule"; })
             ? 1
             : 0;
}

// twd3.def read as the game reads it: its plug-in lines decide which pictures load. What goes
// wrong with it comes first in `diagnostics`.
twd3::AppConfig ReadConfig(const twd3::GameFolder& folder,
                           std::vector<twd3::Diagnostic>& diagnostics) {
  twd3::AppConfig config;
  std::error_code error;
  const std::optional<std::vector<uint8_t>> bytes =
      folder.Read("twd3.def", twd3::kMaxConfigFileBytes, error);
  twd3::Diagnostic d;
  d.file = "twd3.def";
  if (!bytes) {
    if (error == std::errc::no_such_file_or_directory) return config;
    d.message = "cannot read the file: " + error.message() + "; the game uses the defaults";
    Tag(d, twd3::RuleNamed("unreadable-config"));
    diagnostics.push_back(std::move(d));
    return config;
  }
  if (twd3::IsUtf8Scenario(*bytes)) {
    Tag(d, twd3::RuleNamed("utf8-file"));
    d.message = "the file is UTF-8, not Shift_JIS; it is converted when the game loads";
    diagnostics.push_back(d);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (twd3::ParseConfig(text, config) == twd3::ConfigResult::kTooManyPlugins) {
    Tag(d, twd3::RuleNamed("too-many-plugins"));
    d.message = "more than 20 plug-in lines; the game does not start";
    diagnostics.push_back(std::move(d));
  }
  return config;
}

// The language server: messages from standard input, answers to standard output, until "exit" or
// the editor closes the input.
int ServeLsp(const std::vector<std::string>& games) {
  // An editor that goes away ends the writing, not the process by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  twd3::MessageReader reader([](char* into, size_t size) -> size_t {
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, into, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return 0;
    }
  });
  twd3::LspServer server(std::vector<std::filesystem::path>(games.begin(), games.end()));
  auto send = [](const std::string& body) {
    const std::string frame = twd3::FrameMessage(body);
    return std::fwrite(frame.data(), 1, frame.size(), stdout) == frame.size() &&
           std::fflush(stdout) == 0;
  };
  for (;;) {
    const twd3::MessageReader::Event event = reader.Next();
    using Kind = twd3::MessageReader::Event::Kind;
    if (event.kind == Kind::kEnd) return 1;
    if (event.kind != Kind::kMessage) {
      if (!send(server.FramingError(event.text))) return 1;
      continue;
    }
    for (const std::string& body : server.Handle(event.text)) {
      if (!send(body)) return 1;
    }
    if (server.Exited()) return server.ExitStatus();
  }
}

}  // namespace

// Running out of memory ends the program with a word, never an abort.
int main(int argc, char** argv) try {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::optional<twd3::CheckOptions> options = twd3::ParseCheckOptions(args);
  if (!options) {
    std::fputs(twd3::kCheckUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(twd3::kCheckHelp, stdout);
    return 0;
  }
  if (options->version) return twd3::PrintVersion("twd3-check");
  if (options->listRules) {
    std::fputs(twd3::RuleList().c_str(), stdout);
    return 0;
  }
  if (options->coverage) return MergeRuns(*options);
  if (options->lsp) return ServeLsp(options->paths);

  // A folder or a disc image.
  std::string sourceError;
  const std::optional<twd3::GameSource> source =
      twd3::OpenGameSource(options->paths[0], sourceError);
  if (!source) {
    std::fprintf(stderr, "twd3-check: %s\n", sourceError.c_str());
    return 2;
  }
  twd3::GameFolder folder(source->root, source->disc);
  std::vector<twd3::Diagnostic> configDiagnostics;
  const twd3::AppConfig config = ReadConfig(folder, configDiagnostics);
  twd3::CheckResult result =
      twd3::CheckGame(folder, config.plugins, config.latinText || options->latinText);
  result.diagnostics.insert(result.diagnostics.begin(), configDiagnostics.begin(),
                            configDiagnostics.end());
  if (!options->translation.empty()) {
    twd3::PoResult read = twd3::ReadPoFile(options->translation);
    if (const twd3::PoError* error = std::get_if<twd3::PoError>(&read)) {
      std::fprintf(stderr, "%s: error: %s\n",
                   (error->file + (error->line ? ":" + std::to_string(error->line) : "")).c_str(),
                   error->message.c_str());
      return 2;
    }
    twd3::ScenarioBuffer buffer;
    if (twd3::LoadScenario(folder, buffer).Loaded()) {
      twd3::SourceTexts texts(folder);
      for (twd3::Diagnostic& d :
           twd3::CheckTranslation(buffer, &texts, std::get<twd3::PoCatalog>(read),
                                  std::filesystem::path(options->translation).filename())) {
        result.diagnostics.push_back(std::move(d));
      }
    }
  }
  twd3::SilenceRules(options->noWarn, result.diagnostics);
  int errors = 0, warnings = 0;
  for (const twd3::Diagnostic& d : result.diagnostics) {
    if (d.severity == twd3::Diagnostic::Severity::kError) ++errors;
    if (d.severity == twd3::Diagnostic::Severity::kWarning) ++warnings;
  }
  Report(result.diagnostics, options->json);
  if (!options->json && (errors > 0 || warnings > 0)) {
    std::fprintf(stderr, "%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                 warnings == 1 ? "" : "s");
  }
  return errors > 0 || (options->warningsAsErrors && warnings > 0) ? 1 : 0;
} catch (const std::bad_alloc&) {
  std::fputs("twd3-check: out of memory\n", stderr);
  return 2;
}
