#include "headless/runner.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/engine_app.h"
#include "app/engine_window.h"
#include "check/checker.h"
#include "check/coverage_file.h"
#include "engine/state_line.h"
#include "headless/event_script.h"
#include "headless/options.h"
#include "headless/route_speech.h"
#include "headless/shot_folder.h"
#include "platform/common/dialog_log.h"
#include "platform/common/text_outputs.h"
#include "platform/game_source.h"
#include "platform/headless/headless_host.h"
#include "script/scenario_loader.h"
#include "version.h"

namespace twd3 {
namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f && f != stdin) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

class Runner {
 public:
  Runner(HeadlessHost& host, EngineApp& app, const ShotFolder& shots, RouteSpeech* speech)
      : host_(host), app_(app), shots_(shots), speech_(speech) {}

  // Carries out one event line; false when it cannot be read.
  bool Run(const std::string& line) {
    std::optional<Event> event = ParseEvent(line);
    if (!event) return false;
    Carry(&*event);
    if (speech_) speech_->Follow();
    return true;
  }

  // The exit status an event ended the run with (an unmet `until`, a screenshot not written);
  // 0 while the events go on.
  int Status() const { return status_; }

 private:
  void Carry(const Event* event) {
    using K = Event::Kind;
    switch (event->kind) {
      case K::kNone:
        break;
      case K::kAdvance:
        host_.Advance(event->ms);
        break;
      case K::kUntil:
        Until(event->state, event->ms);
        break;
      case K::kMove:
        MoveTo(event->x, event->y);
        break;
      case K::kClick:
        MoveTo(event->x, event->y);
        Deliver([&] { app_.OnLButtonUp(mouseX_, mouseY_); });
        break;
      case K::kRightDown:
        Deliver([&] { app_.OnRButtonDown(mouseX_, mouseY_); });
        break;
      case K::kRightUp:
        Deliver([&] { app_.OnRButtonUp(mouseX_, mouseY_); });
        break;
      case K::kKey:
        // The window keeps F12 for itself, as the runner does.
        if (event->number == kKeyF1 + 11) {
          host_.Pump();
          host_.SaveScreenshotKey();
          break;
        }
        Deliver([&] { app_.OnKeyDown(event->number); });
        break;
      case K::kShift:
        host_.SetShift(event->on);
        break;
      case K::kMenu: {
        EngineWindow* window = app_.Window();
        if (!window || !window->MenuHas(event->number)) {
          host_.Print("[menu] " + event->word + " unavailable");
        } else {
          host_.PostCommand(event->number);
          host_.Pump();
        }
        break;
      }
      case K::kFocusOut:
        Deliver([&] { app_.OnKillFocus(); });
        break;
      case K::kClose:
        host_.PostClose();
        host_.Pump();
        break;
      case K::kAnswer:
        host_.QueueAnswer(event->on);
        break;
      case K::kState:
        PrintState();
        break;
      case K::kScreenshot: {
        host_.Pump();
        const std::string why = shots_.Write(host_.Client(), event->word);
        if (!why.empty()) {
          std::fprintf(stderr, "twd3-headless: cannot write %s: %s\n", event->word.c_str(),
                       why.c_str());
          // A route whose pictures went missing must not pass for a good one.
          status_ = 2;
        }
        break;
      }
      case K::kMediaEnd:
        host_.EndMedia(event->word);
        break;
      case K::kWheel:
        Deliver([&] { app_.OnMouseWheel(event->number); });
        break;
      case K::kCtrl:
        host_.SetCtrl(event->on);
        break;
      case K::kRollback:
        Deliver([&] { app_.OnCommand(kCmdRollback); });
        break;
      case K::kPad: {
        const auto button = static_cast<PadButton>(event->number);
        if (event->press) Deliver([&] { app_.OnPadButton(button, true); });
        if (event->release) Deliver([&] { app_.OnPadButton(button, false); });
        break;
      }
      case K::kChoose:
        Choose(event->number);
        break;
      case K::kSpoken:
        if (speech_) speech_->Spoken();
        host_.Pump();
        break;
    }
  }

  void MoveTo(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    app_.OnMouseMove(x, y);
    host_.Pump();
  }

  template <typename F>
  void Deliver(F handler) {
    handler();
    host_.Pump();
  }

  void Until(ExecState wanted, uint64_t limit) {
    const uint64_t deadline = host_.Now() + limit;
    for (;;) {
      if (host_.WindowDestroyed()) return;
      EngineWindow* window = app_.Window();
      if (window && window->engine.script.execState == wanted) return;
      if (host_.Now() >= deadline) {
        std::fprintf(stderr, "twd3-headless: until %s not met: ExecState=%s at time=%llu\n",
                     std::string(ExecStateName(wanted)).c_str(),
                     window ? std::string(ExecStateName(window->engine.script.execState)).c_str()
                            : "none",
                     static_cast<unsigned long long>(host_.Now()));
        status_ = 3;
        return;
      }
      host_.Advance(std::min<uint64_t>(100, deadline - host_.Now()));
    }
  }

  // A click on the middle of option `n` (from 1) of the choices shown.
  void Choose(int n) {
    host_.Pump();
    EngineWindow* window = app_.Window();
    const Engine* e = window ? &window->engine : nullptr;
    const bool shown = e && (e->script.execState == ExecState::ChoiceWait ||
                             e->script.execState == ExecState::TitleWait);
    if (!shown || n > e->choices.choiceCount) {
      std::fprintf(stderr, "twd3-headless: choose %d: %s (ExecState=%s at time=%llu)\n", n,
                   shown ? "there are not that many choices" : "no choices are shown",
                   e ? std::string(ExecStateName(e->script.execState)).c_str() : "none",
                   static_cast<unsigned long long>(host_.Now()));
      status_ = 2;
      return;
    }
    const TextState& t = e->text;
    const ChoiceState& c = e->choices;
    const int cellW = t.glyphWidth + t.glyphGapX;
    const int rowH = t.glyphHeight + t.glyphGapY;
    const int x = t.textOriginX + cellW * c.choiceCol + std::max(1, cellW * c.choiceCells / 2);
    const int y = t.textOriginY + rowH * (c.choiceRow + n - 1) + std::max(1, rowH / 2);
    MoveTo(x, y);
    Deliver([&] { app_.OnLButtonUp(mouseX_, mouseY_); });
  }

  void PrintState() {
    EngineWindow* window = app_.Window();
    if (!window) return;
    host_.Print(StateLine(window->engine, host_.Now(), EscapeDialogText(host_.Caption())));
  }

  HeadlessHost& host_;
  EngineApp& app_;
  const ShotFolder& shots_;
  RouteSpeech* speech_;
  int mouseX_ = 0;
  int mouseY_ = 0;
  int status_ = 0;
};

// The route's coverage file, from the scenario as it is on disk now (the same files the game
// loaded, so the same positions).
bool WriteCoverageFile(const std::string& path, const std::filesystem::path& gameDir,
                       const std::shared_ptr<const DiscGame>& disc, const RouteCoverage& route) {
  GameFolder folder(gameDir, disc);
  ScenarioBuffer buffer;
  LoadScenario(folder, buffer);
  const CheckResult checked = CheckScenario(buffer, folder, nullptr);
  const std::string text = WriteCoverage(buffer, checked.inventory, route);
  File out(std::fopen(path.c_str(), "w"));
  if (!out || std::fputs(text.c_str(), out.get()) < 0 || std::fflush(out.get()) != 0) {
    std::fprintf(stderr, "twd3-headless: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunHeadless(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string badUsage;
  const std::optional<HeadlessOptions> parsed = ParseHeadlessOptions(args, &badUsage);
  if (!parsed) {
    if (!badUsage.empty()) std::fprintf(stderr, "twd3-headless: %s\n", badUsage.c_str());
    std::fputs(HeadlessUsage().c_str(), stderr);
    return 2;
  }
  if (parsed->help) {
    std::fputs(HeadlessHelp().c_str(), stdout);
    std::printf("\nKeys: %s.\n", KeyNamesText().c_str());
    return 0;
  }
  if (parsed->version) return PrintVersion("twd3-headless");
  HeadlessHost::Options options;
  options.seed = parsed->seed;
  options.singleInstance = parsed->singleInstance;
  options.settings = parsed->settings;
  const uint64_t limitMs = parsed->limitMs;
  const std::string& eventsPath = parsed->eventsPath;
  const std::string& mediaLogPath = parsed->mediaLogPath;
  const std::optional<std::string>& gameDir = parsed->gameDir;

  std::error_code startError;
  const std::filesystem::path startDir = std::filesystem::current_path(startError);
  // Files named on the command line are relative to where the program was started.
  File events;
  if (!eventsPath.empty()) {
    events.reset(eventsPath == "-" ? stdin : std::fopen(eventsPath.c_str(), "r"));
    if (!events) {
      std::fprintf(stderr, "twd3-headless: cannot read %s\n", eventsPath.c_str());
      return 2;
    }
  }
  File mediaLog;
  if (!mediaLogPath.empty()) {
    mediaLog.reset(std::fopen(mediaLogPath.c_str(), "w"));
    if (!mediaLog) {
      std::fprintf(stderr, "twd3-headless: cannot write %s\n", mediaLogPath.c_str());
      return 2;
    }
    options.mediaLog = mediaLog.get();
  }
  // Before the move into the game folder: FILE is relative to where the program was started.
  TextFanout textOut;
  const std::string textError = OpenTextOutputs(
      parsed->settings, textOut,
      [](const std::string& w) { std::fprintf(stderr, "twd3-headless: %s\n", w.c_str()); });
  if (!textError.empty()) {
    std::fprintf(stderr, "twd3-headless: %s\n", textError.c_str());
    return 2;
  }
  std::filesystem::path runIn;
  {
    // A folder, or a disc image (the program then runs beside it); without GAME_DIR the current
    // folder, which may hold only an image.
    const std::string given = gameDir ? *gameDir : std::string(".");
    std::string error;
    const std::optional<GameSource> source = OpenGameSource(given, error);
    const std::filesystem::path dir = source ? source->runIn : std::filesystem::path();
    if (!source || chdir(dir.c_str()) != 0) {
      if (source || error.empty()) error = "no game folder " + given;
      std::fprintf(stderr, "twd3-headless: %s\n", error.c_str());
      return 2;
    }
    options.disc = source->disc;
    runIn = source->runIn;
    if (source->disc) options.gameDir = source->root;
  }
  if (!options.disc) options.gameDir = std::filesystem::current_path();
  std::filesystem::path shotsDir;
  if (!parsed->shotsDir.empty()) {
    shotsDir = std::filesystem::path(startDir) / parsed->shotsDir;  // an absolute DIR stays
    std::error_code ec;
    std::filesystem::create_directories(shotsDir, ec);
    if (!std::filesystem::is_directory(shotsDir, ec)) {
      std::fprintf(stderr, "twd3-headless: no folder %s for screenshots\n",
                   parsed->shotsDir.c_str());
      return 2;
    }
  }
  // Beside a disc image, where the program runs.
  const ShotFolder shots(options.disc ? runIn : options.gameDir, shotsDir);
  // Relative to where the program was started, as the other files named on the command line.
  std::string coveragePath = parsed->coveragePath;
  if (!coveragePath.empty() && !std::filesystem::path(coveragePath).is_absolute()) {
    coveragePath = (std::filesystem::path(startDir) / coveragePath).string();
  }
  RouteCoverage coverage;
  auto writeCoverage = [&] {
    return coveragePath.empty() ||
           WriteCoverageFile(coveragePath, options.gameDir, options.disc, coverage);
  };

  HeadlessHost host(options);
  RouteSpeech* speech = nullptr;
  if (parsed->settings.speak) {
    auto owned = std::make_unique<RouteSpeech>(host.Settings(),
                                               [&host](const std::string& l) { host.Print(l); });
    speech = owned.get();
    textOut.Add(std::move(owned));
  }
  host.SetTextSink(textOut.OrNull());
  // The time limit ends the run wherever it is, even inside a long wait of the engine.
  host.onTimeMoved = [&host, limitMs, &writeCoverage](uint64_t now) {
    if (now <= limitMs) return;
    host.Flush();
    writeCoverage();
    std::_Exit(3);
  };
  EngineApp app(host);
  app.SetWarp(parsed->warp);
  host.Attach(&app);
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  if (!coveragePath.empty() && app.Window()) {
    Engine& engine = app.Window()->engine;
    engine.lexer.coverage = &coverage;
    // The first reset may have jumped to *START before the coverage was attached.
    const LabelIndex& labels = engine.script.scenario.labels;
    if (auto start = labels.targets.find("START"); start != labels.targets.end()) {
      if (engine.script.readPos >= 0) coverage.labelsReached.insert(start->second.linePos);
    }
  }
  host.Pump();

  Runner runner(host, app, shots, speech);
  int status = 0;
  if (events) {
    std::string text;
    while (!host.WindowDestroyed()) {
      const LineRead read = ReadEventLine(events.get(), text);
      if (read == LineRead::kEnd) break;
      if (read == LineRead::kTooLong) {
        std::fprintf(stderr, "twd3-headless: cannot read an event line of more than %zu bytes\n",
                     kMaxEventLineBytes);
        status = 2;
        break;
      }
      if (!runner.Run(text)) {
        std::fprintf(stderr, "twd3-headless: cannot read the event line: %s\n", text.c_str());
        status = 2;
        break;
      }
      if (runner.Status() != 0) {
        status = runner.Status();
        break;
      }
    }
  }
  app.ExitInstance();
  if (!writeCoverage() && status == 0) status = 2;
  if (status != 0) return status;
  return app.EndedByScriptError() ? 1 : 0;
}

}  // namespace twd3
