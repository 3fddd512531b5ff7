#include "engine/engine.h"

#include "engine/command_syntax.h"
#include "engine/music.h"
#include "formats/sjis.h"
#include "graphics/blit.h"
#include "graphics/clipping.h"

namespace twd3 {

Engine::Engine(Host& h, AppConfig& c)
    : ScriptErrorSink(script.failed),
      host(h),
      clock(h.Clock()),
      window(h.Window()),
      folder(h.Folder()),
      device(h.Media()),
      config(c),
      lexer(script.scenario, script.readPos, variables, *this),
      sourceTexts(h.Folder()) {
  if (c.translation) {
    translation.catalog = c.translation;
    translation.name = c.translationName;
    translation.latin = IsLatinLanguage(PoHeaderField(c.translation->header, "Language"));
  }
}

Engine::~Engine() = default;

void Engine::PresentScreen() {
  PresentRect(0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight);
}

void Engine::PresentFrame() {
  const Surface& screen = surfaces.screenSurface;
  if (screen.Empty()) return;
  const Rect all{0, 0, ClientFrame::kWidth, ClientFrame::kHeight};
  CopyRect(screen, window.Client(), all);
  window.ShowFrame(all);
}

void Engine::PresentRect(int left, int top, int right, int bottom) {
  const Surface& screen = surfaces.screenSurface;
  const Rect area =
      ClipRect(Rect{left, top, right, bottom}, ClientFrame::kWidth, ClientFrame::kHeight);
  if (screen.Empty() || area.Empty()) return;
  CopyRect(screen, window.Client(), area);
  window.ShowClient(area);
}

void Engine::SetCaption(const std::string& sjis) {
  window.SetCaption(SjisToUtf8(sjis));
  SendCaption(*this, sjis);
}

void Engine::ToggleFullScreen() {
  if (!windowState.fullScreen) {
    window.SetFullScreen(true);
    window.AttachMenu(false);
  } else {
    window.AttachMenu(true);
    window.SetFullScreen(false);
  }
  windowState.fullScreen = !windowState.fullScreen;
  if (!windowState.destroyed) PresentScreen();
}

void Engine::LoseFocus() {
  if (windowState.fullScreen) ToggleFullScreen();
}

void Engine::ShowBox(const std::string& sjisText, const std::string& sjisCaption) {
  LoseFocus();
  SendBox(*this, sjisText);
  window.MessageBox(sjisCaption.empty() ? window.AppName() : SjisToUtf8(sjisCaption),
                    SjisToUtf8(sjisText));
}

bool Engine::Ask(const std::string& sjisText) {
  LoseFocus();
  SendBox(*this, sjisText);
  const bool yes = window.AskYesNo(window.AppName(), SjisToUtf8(sjisText));
  SendAnswer(*this, yes);
  return yes;
}

void Engine::ScenarioError(const std::string& sjisMessage) {
  ScenarioError(sjisMessage, ErrorDetail{});
}

Diagnostic Engine::DiagnosticAt(int64_t pos, Diagnostic::Severity severity,
                                const std::string& message) {
  return twd3::DiagnosticAt(script.scenario, &sourceTexts, pos, severity, message);
}

void Engine::Warning(int64_t pos, const std::string& message,
                     const std::vector<std::string>& notes) {
  Diagnostic d = DiagnosticAt(pos, Diagnostic::Severity::kWarning, message);
  for (const std::string& note : notes) {
    Diagnostic n = d;
    n.severity = Diagnostic::Severity::kNote;
    n.message = note;
    n.notes.clear();
    d.notes.push_back(std::move(n));
  }
  window.Report(FormatDiagnostic(d));
}

void Engine::ScenarioError(const std::string& sjisMessage, const ErrorDetail& detail) {
  // Only the first error is reported: the scenario stops there.
  if (script.failed) return;
  const int64_t at = lexer.MarkPos() >= 0 ? lexer.MarkPos() : -1;
  Diagnostic d = DiagnosticAt(
      at, Diagnostic::Severity::kError,
      detail.stderrMessage.empty() ? SjisToUtf8(sjisMessage) : detail.stderrMessage);
  for (size_t i = 0; i < detail.notes.size(); ++i) {
    Diagnostic n = i == 0 && detail.notePos >= 0
                       ? DiagnosticAt(detail.notePos, Diagnostic::Severity::kNote, {})
                       : d;
    n.severity = Diagnostic::Severity::kNote;
    n.message = detail.notes[i];
    n.notes.clear();
    d.notes.push_back(std::move(n));
  }
  if (detail.missingParameter && at >= 0) {
    // How the statement is written, from its command's declared parameters.
    std::string keyword;
    for (int64_t p = at; keyword.size() < 32; ++p) {
      const uint8_t b = script.scenario.At(p);
      if (b < 'A' || b > 'Z') break;
      keyword.push_back(static_cast<char>(b));
    }
    if (const CommandSyntax* syntax = FindSyntax(keyword)) {
      for (const Form& form : syntax->forms) {
        if (form.tolerated) continue;
        Diagnostic n = d;
        n.severity = Diagnostic::Severity::kNote;
        n.message = keyword + " is written " + FormText(keyword, form);
        n.notes.clear();
        d.notes.push_back(std::move(n));
      }
    }
  }
  if (!detail.reported) {
    // An error of no place in the scenario is the program's, as compilers write theirs.
    window.Report((d.file.empty() ? window.AppName() + ": " : "") + FormatDiagnostic(d));
  }
  script.failed = true;
  if (config.watch) {
    // An author at work: the box says where, and the window waits for the file to change.
    StopMusicImmediately(*this);
    const std::string place = d.file.empty() ? std::string()
                                             : "\n" + d.file + ":" + std::to_string(d.line) + ":" +
                                                   std::to_string(d.column);
    ShowBox(sjisMessage + Utf8ToSjis(place));
    return;
  }
  windowState.quitRequested = 1;
  clock.KillTimer(kMainTimer);
  clock.KillTimer(kCursorTimer);
  StopMusicImmediately(*this);
  ShowBox(sjisMessage);
  window.PostClose();
}

}  // namespace twd3
