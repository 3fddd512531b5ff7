#pragma once

#include <memory>
#include <string>

#include "engine/config.h"
#include "platform/host.h"

namespace twd3 {

class EngineWindow;

// The application: start-up (single instance, twd3.def, the window), the idle hook and shutdown.
// A host's main program runs InitInstance, its message loop while WindowOpen(), then ExitInstance.
class EngineApp : public HostEvents {
 public:
  explicit EngineApp(Host& host);
  ~EngineApp() override;

  // False: the program ends at once (ExitInstance still runs).
  bool InitInstance();
  int ExitInstance();

  bool WindowOpen() const;
  // The window was closed because of a script error.
  bool EndedByScriptError() const { return scriptError_; }
  const AppConfig& Config() const { return config_; }
  // The first reset starts at `place` ("*LABEL" or "FILE:LINE") instead of *START.
  void SetWarp(std::string place) { config_.warp = std::move(place); }
  // Reload the scenario when its files change; script errors wait for the next change.
  void SetWatch(bool on) { config_.watch = on; }
  // The translation shown in place of the scenario's text (the program has read the file).
  void SetTranslation(std::shared_ptr<const PoCatalog> catalog, std::string name) {
    config_.translation = std::move(catalog);
    config_.translationName = std::move(name);
  }
  // Null before InitInstance and after the window has closed.
  EngineWindow* Window() { return window_.get(); }

  void OnTimer(int id) override;
  bool OnIdle() override;
  void OnPaint() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  void OnKeyDown(int key) override;
  void OnCommand(int id) override;
  void OnClose() override;
  void OnKillFocus() override;
  void OnMouseWheel(int notches) override;
  void OnPadButton(PadButton button, bool down) override;

 private:
  // The translations the player may choose; the one settings.ini names is read unless the
  // command line gave one.
  void FindLanguages();

  Host& host_;
  AppConfig config_;
  std::unique_ptr<EngineWindow> window_;
  bool scriptError_ = false;
  bool locked_ = false;
};

}  // namespace twd3
