#pragma once

#include "app/menu.h"
#include "engine/engine.h"
#include "platform/host.h"

namespace twd3 {

// The one window: receives the window messages and turns them into the engine's work. It owns
// the engine, and so all engine state, for the life of the window.
class EngineWindow {
 public:
  // Creates and shows the window; the first paint resets the engine before this returns.
  EngineWindow(Host& host, AppConfig& config);
  ~EngineWindow();
  EngineWindow(const EngineWindow&) = delete;
  EngineWindow& operator=(const EngineWindow&) = delete;

  void OnPaint();
  void OnTimer(int id);
  bool OnIdle();
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonDown(int x, int y);
  void OnRButtonUp(int x, int y);
  void OnKeyDown(int key);
  void OnCommand(int id);
  void OnClose();
  void OnKillFocus();
  void OnMouseWheel(int notches);
  void OnPadButton(PadButton button, bool down);

  // Tells the host when skipping to the next choice has begun or ended; called after every
  // event, since a command, a click, a choice or a reset may change it.
  void ShowSkipState();

  // Whether the menu now holds command `id`.
  bool MenuHas(int id) const { return menu_.Has(id); }
  const AppMenu& Menu() const { return menu_; }
  bool Destroyed() const { return engine.Destroyed(); }

  // What the menu's entries run.
  void Restart();
  void ToggleFullScreen();
  void SkipToChoice();

  Engine engine;

 private:
  // A left click as the game takes it, whoever made it (the player, skip or auto mode).
  void Click();
  // Up and down among the options, the slot rows or the backlog's pages.
  void MoveHighlight(int step);

  AppMenu menu_;
  bool constructed_ = false;
  bool skipShown_ = false;
};

}  // namespace twd3
