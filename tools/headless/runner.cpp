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
#include "formats/sjis.h"
#include "headless/event_script.h"
#include "headless/options.h"
#include "headless/route_speech.h"
#include "headless/shot_folder.h"
#include "translation_option.h"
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
  Runner(HeadlessHost& host, EngineApp& app, const ShotFolder& shots, std::string eventsName,
         RouteSpeech* speech)
      : host_(host),
        app_(app),
        shots_(shots),
        eventsName_(std::move(eventsName)),
        speech_(speech) {}

  // The events file's line being carried out (from 1), for the messages.
  void At(int lineNumber) { lineNumber_ = lineNumber; }

  // Carries out one event line; false when it cannot be read.
  bool Run(const std::string& line) {
    std::optional<Event> event = ParseEvent(line);
    if (!event) return false;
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
        if (event->word == "vars") {
          PrintVariables();
        } else if (event->word == "flags") {
          PrintFlags();
        } else {
          PrintState();
        }
        break;
      case K::kExpectVariable:
        ExpectVariable(event->word, event->value);
        break;
      case K::kExpectFlag:
        ExpectFlag(event->number, event->value);
        break;
      case K::kReadTo:
        ReadTo(event->goal, event->ms);
        break;
      case K::kScreenshot: {
        host_.Pump();
        const std::string why = shots_.Write(host_.Client(), event->word);
        // A route whose pictures went missing must not pass for a good one.
        if (!why.empty()) Fail(2, "cannot write " + event->word + ": " + why);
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
    if (speech_) speech_->Follow();
    return true;
  }

  // The exit status an event ended the run with (an unmet `until`, a screenshot not written, an
  // expectation not met); 0 while the events go on.
  int Status() const { return status_; }

  // Says on standard error, at the event's line, why the run ends with `status`.
  void Fail(int status, const std::string& why) {
    std::fprintf(stderr, "%s\n", Where(why).c_str());
    status_ = status;
  }
  // "EVENTS:LINE: error: WHY", as a compiler says it, for an editor to jump to.
  std::string Where(const std::string& why) const {
    return eventsName_ + ":" + std::to_string(lineNumber_) + ": error: " + why;
  }

 private:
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
        Fail(3, "until " + std::string(ExecStateName(wanted)) + " not met: " + Now());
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
      Fail(2, "choose " + std::to_string(n) + ": " +
                  (shown ? "there are not that many choices" : "no choices are shown") + " (" +
                  Now() + ")");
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

  const Engine* Game() const {
    const EngineWindow* window = app_.Window();
    return window && !host_.WindowDestroyed() ? &window->engine : nullptr;
  }

  // "ExecState=NAME at time=MS, reading FILE:LINE": where the game is, for a failed event.
  std::string Now() const {
    const Engine* e = Game();
    std::string text = "ExecState=" + std::string(e ? ExecStateName(e->script.execState) : "none") +
                       " at time=" + std::to_string(host_.Now());
    if (e && e->script.readPos >= 0) {
      const ScenarioBuffer& b = e->script.scenario;
      text += ", reading " + b.sources.Where(b.bytes, e->script.readPos);
    }
    return text;
  }

  // "[vars] $NAME=N …", in order of definition.
  void PrintVariables() {
    const Engine* e = Game();
    if (!e) return;
    std::string line = "[vars]";
    for (int i = 0; i < e->variables.Count(); ++i) {
      line +=
          " $" + SjisToUtf8(e->variables.names[i]) + "=" + std::to_string(e->variables.values[i]);
    }
    host_.Print(line);
  }

  // "[flags] N=V …", the flags that are not 0.
  void PrintFlags() {
    const Engine* e = Game();
    if (!e) return;
    std::string line = "[flags]";
    for (int i = 0; i < GlobalFlags::kCount; ++i) {
      const int32_t v = e->globalFlags.flags[i];
      if (v != 0) line += " " + std::to_string(i) + "=" + std::to_string(v);
    }
    host_.Print(line);
  }

  void ExpectVariable(const std::string& utf8Name, int64_t want) {
    host_.Pump();
    const Engine* e = Game();
    if (!e) return Fail(4, "expect $" + utf8Name + ": the game has closed");
    // The scenario is case-folded, and so are its names.
    std::string name = Utf8ToSjis(utf8Name);
    bool trail = false;
    for (char& c : name) {
      const auto b = static_cast<uint8_t>(c);
      if (!trail && b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
      trail = !trail && ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc));
    }
    const int index = e->variables.Find(name);
    if (index < 0) {
      return Fail(4, "expect $" + utf8Name + " " + std::to_string(want) +
                         ": the game has no such variable (" + Now() + ")");
    }
    const int32_t got = e->variables.values[index];
    if (got != want) {
      Fail(4, "expect $" + utf8Name + " " + std::to_string(want) + ": it is " +
                  std::to_string(got) + " (" + Now() + ")");
    }
  }

  void ExpectFlag(int flag, int64_t want) {
    host_.Pump();
    const Engine* e = Game();
    if (!e) return Fail(4, "expect flag " + std::to_string(flag) + ": the game has closed");
    const int32_t got = e->globalFlags.flags[flag];
    if (got != want) {
      Fail(4, "expect flag " + std::to_string(flag) + " " + std::to_string(want) + ": it is " +
                  std::to_string(got) + " (" + Now() + ")");
    }
  }

  // Plays on, clicking through click and page waits, until choices are shown (kChoice), the game
  // waits for the player in any way (kWait, no click), or the game ends: a reset after END, or
  // the window closed (kEnd).
  void ReadTo(Event::Goal goal, uint64_t limit) {
    const char* name = goal == Event::Goal::kChoice ? "choice"
                       : goal == Event::Goal::kWait ? "wait"
                                                    : "end";
    const uint64_t deadline = host_.Now() + limit;
    const Engine* e = Game();
    const int32_t resets = e ? e->resets : 0;
    for (;;) {
      e = Game();
      if (!e) return;  // closed: the end, and no later event runs
      if (goal == Event::Goal::kEnd && e->resets != resets) return;
      const ExecState s = e->script.execState;
      const bool choices = s == ExecState::ChoiceWait || s == ExecState::TitleWait;
      const bool click =
          s == ExecState::ClickWait || s == ExecState::PageWait || s == ExecState::CommandClickWait;
      if (goal == Event::Goal::kWait && (choices || click)) return;
      if (choices) {
        if (goal == Event::Goal::kChoice) return;
        return Fail(3, std::string("read-to ") + name + ": choices are shown (" + Now() + ")");
      }
      if (host_.Now() >= deadline) {
        return Fail(3, std::string("read-to ") + name + " not met: " + Now());
      }
      if (click && e->script.inputReady) {
        Deliver([&] { app_.OnLButtonUp(mouseX_, mouseY_); });
        continue;
      }
      host_.Advance(std::min<uint64_t>(100, deadline - host_.Now()));
    }
  }

  HeadlessHost& host_;
  EngineApp& app_;
  const ShotFolder& shots_;
  const std::string eventsName_;
  RouteSpeech* speech_;
  int lineNumber_ = 0;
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
  std::shared_ptr<const PoCatalog> translation;
  if (!parsed->translation.empty()) {
    std::string why;
    translation = ReadTranslationOption(parsed->translation, why);
    if (!translation) {
      std::fprintf(stderr, "twd3-headless: %s\n", why.c_str());
      return 1;
    }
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
  const Runner* running = nullptr;
  host.onTimeMoved = [&host, limitMs, &writeCoverage, &running](uint64_t now) {
    if (now <= limitMs) return;
    host.Flush();
    const std::string why = "the time limit of " + std::to_string(limitMs) + " ms passed";
    if (running) {
      std::fprintf(stderr, "%s\n", running->Where(why).c_str());
    } else {
      std::fprintf(stderr, "twd3-headless: %s\n", why.c_str());
    }
    writeCoverage();
    std::_Exit(3);
  };
  EngineApp app(host);
  app.SetWarp(parsed->warp);
  if (translation) {
    app.SetTranslation(std::move(translation),
                       std::filesystem::path(parsed->translation).filename().string());
  }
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
      if (engine.script.readPos >= 0) ++coverage.labelsReached[start->second.linePos];
    }
  }
  host.Pump();

  Runner runner(host, app, shots, eventsPath == "-" ? "stdin" : eventsPath, speech);
  running = &runner;
  int status = 0;
  if (events) {
    std::string text;
    for (int lineNumber = 1; !host.WindowDestroyed(); ++lineNumber) {
      const LineRead read = ReadEventLine(events.get(), text);
      if (read == LineRead::kEnd) break;
      runner.At(lineNumber);
      if (read == LineRead::kTooLong) {
        runner.Fail(2, "cannot read an event line of more than " +
                           std::to_string(kMaxEventLineBytes) + " bytes");
        status = 2;
        break;
      }
      if (!runner.Run(text)) {
        runner.Fail(2, "cannot read the event line: " + text);
        status = 2;
        break;
      }
      if (runner.Status() != 0) {
        status = runner.Status();
        break;
      }
    }
  }
  running = nullptr;
  app.ExitInstance();
  if (!writeCoverage() && status == 0) status = 2;
  if (status != 0) return status;
  return app.EndedByScriptError() ? 1 : 0;
}

}  // namespace twd3
