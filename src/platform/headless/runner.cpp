/*
 * Drives the engine without a screen from a text script, one event per line. RunHeadless reads the
 * arguments, opens the files, enters the game folder, starts the app on a HeadlessHost and feeds
 * each line to Runner. Runner turns a line into a call on the app or the host and mostly pumps the
 * host afterwards, so the effects have settled before the next line is read. Time passes only
 * through the host's virtual clock. The exit status is 2 for bad arguments, files or event lines,
 * 3 for an `until` that ran out, 1 for a failed start or a script error, otherwise 0.
 */
#include "platform/headless/runner.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/engine_window.h"
#include "platform/dialog_log.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/screenshot.h"

namespace twd3 {
namespace {

constexpr const char* kUsage =
    "usage: twd3-headless [--events FILE] [--mci-log FILE] [--limit MS] [--single-instance] "
    "[GAME_DIR]\n";

struct FileCloser {
  void operator()(FILE* f) const {
    // Standard input is borrowed for `--events -`, so it stays open.
    if (f && f != stdin) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The whole text has to be a decimal number: "-5" gives -5, while "12x", "+5", an empty text and a
// value beyond 64 bits give nothing.
std::optional<int64_t> ParseNumber(const std::string& text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Finds a state by printing each listed value with ExecStateName and comparing, so names match
// what `state` prints. A state missing from this list cannot be waited for.
std::optional<ExecState> ParseState(const std::string& name) {
  for (int v : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 99, 999}) {
    auto state = static_cast<ExecState>(v);
    if (ExecStateName(state) == name) return state;
  }
  return std::nullopt;
}

// The named keys must be in capitals, but a single letter may be either case: "a" and "A" both
// give 65, and "7" gives 55.
std::optional<int> ParseKey(const std::string& name) {
  if (name == "SPACE") return kKeySpace;
  if (name == "ENTER") return kKeyEnter;
  if (name == "BACKSPACE") return kKeyBackspace;
  if (name == "ESCAPE") return kKeyEscape;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::toupper(static_cast<unsigned char>(name[0]));
  }
  return std::nullopt;
}

class Runner {
 public:
  Runner(HeadlessHost& host, EngineApp& app) : host_(host), app_(app) {}

  // Carries out one event line; false when it cannot be read.
  bool Run(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Blank lines and lines starting with # count as carried out, so they do not end the run.
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& verb = words[0];
    const size_t n = words.size();
    // Gives nothing for a word that is absent or no number; a branch that tests it in its
    // condition then falls through to the final `return false`.
    auto number = [&](size_t i) { return i < n ? ParseNumber(words[i]) : std::nullopt; };

    if (verb == "advance" && n == 2 && number(1) && *number(1) >= 0) {
      host_.Advance(static_cast<uint64_t>(*number(1)));
    } else if (verb == "tick" && n <= 2) {
      // A tick is 100 ms of virtual time, so "tick 3" advances 300 ms and a bare "tick" 100. An
      // unreadable count becomes -1 and is refused together with negative ones.
      int64_t count = n == 2 ? number(1).value_or(-1) : 1;
      if (count < 0) return false;
      host_.Advance(static_cast<uint64_t>(count) * 100);
    } else if (verb == "until" && (n == 2 || n == 3)) {
      auto state = ParseState(words[1]);
      // Without a limit the wait gives up after 60000 ms of virtual time. Running out still
      // returns true here; the caller learns of it from UntilFailed.
      int64_t limit = n == 3 ? number(2).value_or(-1) : 60000;
      if (!state || limit < 0) return false;
      Until(*state, static_cast<uint64_t>(limit));
    } else if (verb == "move" && n == 3 && number(1) && number(2)) {
      mouseX_ = static_cast<int>(*number(1));
      mouseY_ = static_cast<int>(*number(2));
      app_.OnMouseMove(mouseX_, mouseY_);
      host_.Pump();
    } else if (verb == "click" && n == 3 && number(1) && number(2)) {
      mouseX_ = static_cast<int>(*number(1));
      mouseY_ = static_cast<int>(*number(2));
      // The move is delivered and pumped before the button, so the engine has already reacted to
      // the pointer's new place when the click arrives. The position is kept for later `rdown` and
      // `rup` lines, which carry none.
      app_.OnMouseMove(mouseX_, mouseY_);
      host_.Pump();
      Deliver([&] { app_.OnLButtonUp(mouseX_, mouseY_); });
    } else if (verb == "rdown" && n == 1) {
      Deliver([&] { app_.OnRButtonDown(mouseX_, mouseY_); });
    } else if (verb == "rup" && n == 1) {
      Deliver([&] { app_.OnRButtonUp(mouseX_, mouseY_); });
    } else if (verb == "key" && n == 2) {
      auto key = ParseKey(words[1]);
      if (!key) return false;
      Deliver([&] { app_.OnKeyDown(*key); });
    } else if (verb == "shift" && n == 2 && (words[1] == "down" || words[1] == "up")) {
      host_.SetShift(words[1] == "down");
    } else if (verb == "menu" && n == 2 && number(1)) {
      const int id = static_cast<int>(*number(1));
      EngineWindow* window = app_.Window();
      if (!window || !window->MenuHas(id)) {
        // An item the menu lacks is printed as part of the run's output and is not an error, so
        // the script goes on.
        host_.Print("[menu] " + words[1] + " unavailable");
      } else {
        host_.PostCommand(id);
        host_.Pump();
      }
    } else if (verb == "focus-out" && n == 1) {
      Deliver([&] { app_.OnKillFocus(); });
    } else if (verb == "close" && n == 1) {
      host_.PostClose();
      host_.Pump();
    } else if (verb == "answer" && n == 2 && (words[1] == "yes" || words[1] == "no")) {
      // Only queues the answer, so the line has to come before the event that opens the dialog.
      host_.QueueAnswer(words[1] == "yes");
    } else if (verb == "state" && n == 1) {
      PrintState();
    } else if (verb == "screenshot" && n == 2) {
      // Pumping first delivers a pending repaint, so the picture shows the current state. A failed
      // write is reported but leaves the exit status alone.
      host_.Pump();
      if (!WriteScreenshot(host_.Client(), words[1])) {
        std::fprintf(stderr, "twd3-headless: cannot write %s\n", words[1].c_str());
      }
    } else if (verb == "media-end" && n == 2) {
      host_.EndMedia(words[1]);
    } else {
      return false;
    }
    return true;
  }

  bool UntilFailed() const { return untilFailed_; }

 private:
  template <typename F>
  void Deliver(F handler) {
    handler();
    host_.Pump();
  }

  // Advances in steps of at most 100 ms until the state is seen; a limit of 250 gives steps of
  // 100, 100 and 50. The state is looked at only between steps, so one entered and left within a
  // step goes unnoticed. It is tested before the deadline, so reaching it exactly on time
  // succeeds, and a destroyed window ends the wait without failure.
  void Until(ExecState wanted, uint64_t limit) {
    const uint64_t deadline = host_.Now() + limit;
    for (;;) {
      if (host_.WindowDestroyed()) return;
      EngineWindow* window = app_.Window();
      if (window && window->script.execState == wanted) return;
      // The engine's own waits can carry the clock past the deadline; leaving here keeps the
      // unsigned subtraction below from wrapping.
      if (host_.Now() >= deadline) {
        untilFailed_ = true;
        return;
      }
      host_.Advance(std::min<uint64_t>(100, deadline - host_.Now()));
    }
  }

  void PrintState() {
    EngineWindow* window = app_.Window();
    if (!window) return;
    std::ostringstream line;
    line << "[state] ExecState=" << ExecStateName(window->script.execState)
         << " readPos=" << window->script.readPos << " textCol=" << window->text.textCol
         << " textRow=" << window->text.textRow
         << " fullScreen=" << (window->windowState.fullScreen ? 1 : 0) << " time=" << host_.Now()
         << " caption=" << EscapeDialogText(host_.Caption());
    host_.Print(line.str());
  }

  HeadlessHost& host_;
  EngineApp& app_;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool untilFailed_ = false;
};

}  // namespace

int RunHeadless(int argc, char** argv) {
  HeadlessHost::Options options;
  std::string eventsPath, mediaLogPath;
  std::optional<std::string> gameDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves `i` past it, so the loop does not read it again as an
    // option.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--events") {
      auto v = value();
      if (!v) return std::fputs(kUsage, stderr), 2;
      eventsPath = *v;
    } else if (arg == "--mci-log") {
      auto v = value();
      if (!v) return std::fputs(kUsage, stderr), 2;
      mediaLogPath = *v;
    } else if (arg == "--limit") {
      auto v = value();
      auto ms = v ? ParseNumber(*v) : std::nullopt;
      if (!ms || *ms < 0) return std::fputs(kUsage, stderr), 2;
      options.limitMs = static_cast<uint64_t>(*ms);
    } else if (arg == "--single-instance") {
      options.singleInstance = true;
    } else if (arg.starts_with("--") || gameDir) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      gameDir = arg;
    }
  }

  // Files named on the command line are relative to where the program was started.
  File events;
  if (!eventsPath.empty()) {
    events.reset(eventsPath == "-" ? stdin : std::fopen(eventsPath.c_str(), "r"));
    if (!events) {
      std::fprintf(stderr, "twd3-headless: cannot read %s\n", eventsPath.c_str());
      return 2;
    }
  }
  // Declared before the host, which writes to it through a plain pointer, so it is closed only
  // after the host is gone.
  File mediaLog;
  if (!mediaLogPath.empty()) {
    mediaLog.reset(std::fopen(mediaLogPath.c_str(), "w"));
    if (!mediaLog) {
      std::fprintf(stderr, "twd3-headless: cannot write %s\n", mediaLogPath.c_str());
      return 2;
    }
    options.mediaLog = mediaLog.get();
  }
  if (gameDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*gameDir, ec) || chdir(gameDir->c_str()) != 0) {
      std::fprintf(stderr, "twd3-headless: no game folder %s\n", gameDir->c_str());
      return 2;
    }
  }
  // Read after the chdir, so the host gets the absolute path of the game folder.
  options.gameDir = std::filesystem::current_path();

  HeadlessHost host(options);
  EngineApp app(host);
  host.Attach(&app);
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  // Delivers what starting up left waiting, before the first event line; without an events file
  // this is the whole run.
  host.Pump();

  Runner runner(host, app);
  int status = 0;
  if (events) {
    char* line = nullptr;
    size_t capacity = 0;
    // getline grows one buffer and reuses it, so the failures below break out of the loop instead
    // of returning, and the buffer is freed once after it.
    while (!host.WindowDestroyed() && getline(&line, &capacity, events.get()) >= 0) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (!runner.Run(text)) {
        std::fprintf(stderr, "twd3-headless: cannot read the event line: %s\n", text.c_str());
        status = 2;
        break;
      }
      if (runner.UntilFailed()) {
        status = 3;
        break;
      }
    }
    std::free(line);
  }
  app.ExitInstance();
  // A failure of the event script takes precedence over an error in the game's script.
  if (status != 0) return status;
  return app.EndedByScriptError() ? 1 : 0;
}

}  // namespace twd3
