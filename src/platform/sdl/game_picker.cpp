#include "platform/sdl/game_picker.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/common/cd_drives.h"
#include "platform/sdl/folder_browser.h"
#include "platform/sdl/portal_chooser.h"
#include "platform/sdl/ui.h"
#include "platform/sdl/window_manager.h"
#include "platform/user_dirs.h"

namespace twd3 {
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A save point's picture on the renderer, for as long as the list shows it.
struct Thumbnail {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  Thumbnail() = default;
  Thumbnail(const Thumbnail&) = delete;
  Thumbnail& operator=(const Thumbnail&) = delete;
  Thumbnail(Thumbnail&& o) noexcept
      : texture(std::exchange(o.texture, nullptr)), width(o.width), height(o.height) {}
  Thumbnail& operator=(Thumbnail&& o) noexcept {
    std::swap(texture, o.texture);
    width = o.width;
    height = o.height;
    return *this;
  }
  ~Thumbnail() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

Thumbnail MakeThumbnail(SDL_Renderer* renderer, const Picture& picture) {
  Thumbnail t;
  if (picture.Empty() || picture.width <= 0 || picture.height <= 0) return t;
  std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* bgr = picture.At(x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
  }
  t.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC,
                                picture.width, picture.height);
  if (t.texture == nullptr) return t;
  SDL_UpdateTexture(t.texture, nullptr, rgb.data(), picture.width * 3);
  t.width = picture.width;
  t.height = picture.height;
  return t;
}

// SDL's video for as long as the picker's window is open.
struct VideoSession {
  bool up = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~VideoSession() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The game's window makes its own choice.
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
};

std::string DayText(int64_t seconds) {
  if (seconds <= 0) return {};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string ShownName(const RecentGame& game) {
  if (!game.caption.empty()) return game.caption;
  std::string name = game.path.filename().string();
  return name.empty() ? game.path.string() : name;
}

// `head` and then as much of the end of `tail` as fits in `width`, the rest shown as "…".
std::string FitFromFront(const std::string& head, const std::string& tail, float width) {
  std::string line = head + tail;
  if (ImGui::CalcTextSize(line.c_str()).x <= width) return line;
  for (size_t cut = 1; cut < tail.size(); ++cut) {
    if ((static_cast<unsigned char>(tail[cut]) & 0xC0) == 0x80) continue;  // inside a character
    line = head + "…" + tail.substr(cut);
    if (ImGui::CalcTextSize(line.c_str()).x <= width) return line;
  }
  return head;
}

enum class Mode { kList, kChooseFolder, kChooseImage, kPortal };

struct Picker {
  Picker(RecentGames& r, const PickerOptions& o, Ui& u, SDL_Renderer* renderer)
      : recent(r), options(o), ui(u), renderer(renderer) {}
  RecentGames& recent;
  const PickerOptions& options;
  Ui& ui;
  SDL_Renderer* renderer;
  std::vector<Thumbnail> thumbnails;  // one a game of the list, made as the list is first shown
  Mode mode = Mode::kList;
  FolderBrowser browser;
  PortalChooser portal;
  bool portalForFolder = false;
  std::optional<fs::path> chosen;
  std::vector<bool> present;
  std::vector<fs::path> drives;  // the CD drives holding a disc
  Mode shown = Mode::kList;
  fs::path shownFolder;
  size_t shownGames = 0;
  size_t shownDrives = 0;

  // What the window shows, for TWD3_SDL_DEBUG's trace.
  std::string Shows() const {
    if (mode == Mode::kList) return "list of " + std::to_string(recent.games.size()) + " games";
    if (mode == Mode::kPortal) return "the desktop's chooser";
    return (mode == Mode::kChooseImage ? "image chooser " : "folder chooser ") +
           browser.folder.string();
  }

  // Whether what the frame drew has changed under it (the next frame must show that).
  bool Changed() {
    const bool changed = shown != mode || shownFolder != browser.folder ||
                         shownGames != recent.games.size() || shownDrives != drives.size();
    shown = mode;
    shownDrives = drives.size();
    shownFolder = browser.folder;
    shownGames = recent.games.size();
    return changed;
  }

  void Save() {
    if (!options.recentPath.empty()) SaveRecentGames(options.recentPath, recent);
  }

  void Look() {
    drives = DrivesHoldingADisc();
    if (thumbnails.size() != recent.games.size()) {
      thumbnails.clear();
      for (const RecentGame& g : recent.games) {
        thumbnails.push_back(options.lastSavePicture
                                 ? MakeThumbnail(renderer, options.lastSavePicture(g))
                                 : Thumbnail());
      }
    }
    present.clear();
    for (const RecentGame& g : recent.games) {
      std::error_code ec;
      present.push_back(fs::exists(g.path, ec));
    }
  }

  void StartChooser(Mode m) {
    // The desktop's own chooser where there is one; the game's folder is its 0.txt's.
    portalForFolder = m == Mode::kChooseFolder;
    if (portal.Open(portalForFolder, portalForFolder ? "ゲームの 0.txt を選んでください"
                                                     : "ディスクイメージを選んでください")) {
      mode = Mode::kPortal;
      return;
    }
    mode = m;
    browser.imagesToo = m == Mode::kChooseImage;
    fs::path from = recent.lastFolder;
    std::error_code ec;
    if (from.empty() || !fs::is_directory(from, ec)) from = PicturesDir().parent_path();
    if (from.empty()) from = fs::current_path(ec);
    browser.Open(from);
  }

  void PollPortal() {
    fs::path file;
    if (mode != Mode::kPortal || !portal.Answered(&file)) return;
    if (file.empty()) {
      mode = Mode::kList;
      return;
    }
    chosen = portalForFolder ? file.parent_path() : file;
  }

  void Choose(const fs::path& path, bool fromChooser) {
    if (fromChooser) {
      recent.lastFolder = browser.folder;
      Save();
    }
    chosen = path;
  }

  void Text(const std::string& text) {
    ui.NeedText(text);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  }
  void Grey(const std::string& text) {
    ui.NeedText(text);
    ImGui::TextDisabled("%s", text.c_str());
  }
  bool Button(const std::string& label) {
    ui.NeedText(label);
    return ImGui::Button(label.c_str());
  }

  void List() {
    Text("遊ぶゲームを選んでください");
    Grey("Choose a game to play");
    ImGui::Spacing();
    const float footer =
        ImGui::GetFrameHeightWithSpacing() + ImGui::GetTextLineHeightWithSpacing() * 2 + 8;
    ImGui::BeginChild("##games", ImVec2(0, -footer), true);
    if (recent.games.empty()) {
      Grey("まだ遊んだゲームはありません");
      Grey("No games played yet: open a game's folder or disc image below.");
    }
    std::optional<size_t> removed;
    // The names stand in one column once any game shows a picture.
    const bool pictures = std::any_of(thumbnails.begin(), thumbnails.end(),
                                      [](const Thumbnail& t) { return t.texture != nullptr; });
    for (size_t i = 0; i < recent.games.size(); ++i) {
      const RecentGame& g = recent.games[i];
      const bool here = i < present.size() && present[i];
      ImGui::PushID(static_cast<int>(i));
      const std::string name = ShownName(g);
      ui.NeedText(name);
      constexpr float kThumbW = 56, kThumbH = 42;
      const float rowH =
          std::max(ImGui::GetTextLineHeightWithSpacing() * 2, pictures ? kThumbH : 0);
      const ImVec2 top = ImGui::GetCursorPos();
      if (!here) ImGui::BeginDisabled();
      if (ImGui::Selectable("##game", false, ImGuiSelectableFlags_AllowItemOverlap,
                            ImVec2(0, rowH)) &&
          here) {
        Choose(g.path, false);
      }
      if (!here) ImGui::EndDisabled();
      ImGui::SetCursorPos(top);
      const Thumbnail* thumb =
          i < thumbnails.size() && thumbnails[i].texture != nullptr ? &thumbnails[i] : nullptr;
      if (thumb != nullptr) {
        ImGui::Image(reinterpret_cast<ImTextureID>(thumb->texture), ImVec2(kThumbW, kThumbH),
                     ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, here ? 1.0f : 0.4f));
      }
      const float textX = top.x + (pictures ? kThumbW + 8 : 0);
      ImGui::SetCursorPos(ImVec2(textX, top.y));
      if (here)
        Text(name);
      else
        Grey(name + "  (見つかりません / not found)");
      ImGui::SetCursorPosX(textX);
      const float room = ImGui::GetWindowContentRegionMax().x - textX;
      Grey(FitFromFront(
          (g.disc ? "ディスクイメージ  " : "フォルダ  ") + DayText(g.lastPlayed) + "   ",
          g.path.string(), room));
      if (!here) {
        ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x - 60, top.y));
        if (Button("削除")) removed = i;
      }
      ImGui::SetCursorPos(ImVec2(top.x, top.y + rowH + 4));
      ImGui::PopID();
    }
    ImGui::EndChild();
    if (removed) {
      recent.games.erase(recent.games.begin() + static_cast<std::ptrdiff_t>(*removed));
      if (*removed < thumbnails.size())
        thumbnails.erase(thumbnails.begin() + static_cast<std::ptrdiff_t>(*removed));
      Save();
      Look();
    }
    if (Button("フォルダを開く…")) StartChooser(Mode::kChooseFolder);
    ImGui::SameLine();
    if (Button("ディスクイメージを開く…")) StartChooser(Mode::kChooseImage);
    for (const fs::path& drive : drives) {
      ImGui::SameLine();
      if (Button("CDドライブ (" + drive.filename().string() + ")")) Choose(drive, false);
    }
    Grey("ゲームのフォルダやディスクイメージをこの窓にドロップしても開けます。");
    Grey("Or drop a game's folder or disc image onto this window.");
  }

  void Chooser() {
    const bool images = mode == Mode::kChooseImage;
    Text(images ? "ディスクイメージを開く (.cue .ccd .mds .iso .bin .img .mdf)"
                : "ゲームのフォルダを開く");
    Grey(browser.folder.string());
    const float footer = ImGui::GetFrameHeightWithSpacing() + 8;
    ImGui::BeginChild("##files", ImVec2(0, -footer), true);
    std::optional<fs::path> into;
    if (browser.folder.has_relative_path() && ImGui::Selectable(".."))
      into = browser.folder.parent_path();
    if (!browser.error.empty()) Grey(browser.error);
    for (const FolderBrowser::Entry& e : browser.entries) {
      const std::string label = e.name + (e.folder ? "/" : "");
      ui.NeedText(label);
      if (ImGui::Selectable(label.c_str())) {
        if (e.folder)
          into = browser.folder / e.name;
        else
          Choose(browser.folder / e.name, true);
      }
    }
    ImGui::EndChild();
    if (into) browser.Open(*into);
    if (!images) {
      if (Button("このフォルダで遊ぶ")) Choose(browser.folder, true);
      ImGui::SameLine();
    }
    if (Button("キャンセル")) mode = Mode::kList;
  }

  void Frame() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##picker", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (mode == Mode::kList) {
      List();
    } else if (mode == Mode::kPortal) {
      Text(portalForFolder ? "デスクトップのファイル選択で、ゲームの 0.txt を選んでください。"
                           : "デスクトップのファイル選択で、ディスクイメージを選んでください。");
      Grey("Choose in the desktop's file chooser.");
      ImGui::Spacing();
      if (Button("一覧に戻る")) mode = Mode::kList;
    } else {
      Chooser();
    }
    ImGui::End();
  }
};

}  // namespace

std::optional<fs::path> PickGame(RecentGames& recent, const PickerOptions& options,
                                 std::string* error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* chosenDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool driverChosen = chosenDriver != nullptr && *chosenDriver != '\0';
  auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  if (!driverChosen && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
    if (error != nullptr) *error = "no display";
    return std::nullopt;
  }
  VideoSession video;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr) *error = std::string("cannot start the video system: ") + SDL_GetError();
    return std::nullopt;
  }
  video.up = true;
  // SDL's drivers that show nothing count as no display, unless the user chose one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (error != nullptr) *error = "no display";
    return std::nullopt;
  }
  video.window = SDL_CreateWindow("twd3", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                  kHeight, SDL_WINDOW_RESIZABLE);
  // A list redrawn only as the player moves needs no OpenGL driver loaded for it: the window's
  // picture goes straight to the display.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (video.window != nullptr)
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  if (video.renderer == nullptr) {
    if (error != nullptr) *error = std::string("cannot open a window: ") + SDL_GetError();
    return std::nullopt;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  Ui ui;
  ui.Attach(video.renderer);
  Picker picker{recent, options, ui, video.renderer};
  picker.Look();
  Dialog box;
  box.caption = "twd3";
  box.text = options.errorJa + (options.errorEn.empty() ? "" : "\n" + options.errorEn);
  box.done = options.errorJa.empty() && options.errorEn.empty();
  ui.NeedText(box.text);
  const bool debug = std::getenv("TWD3_SDL_DEBUG") != nullptr;
  if (const std::string number = WindowNumber(video.window); debug && !number.empty()) {
    std::fprintf(stderr, "picker window %s\n", number.c_str());
  }
  std::string traced;
  bool tracedBox = false;
  int frames = 3;  // frames still to draw before waiting for input: ImGui settles over a few
  while (!picker.chosen) {
    SDL_Event e;
    // A disc put into a drive, or a game's folder coming back, shows within a few seconds.
    constexpr int kLookAgainMs = 3000;
    // The desktop's chooser answers over D-Bus, heard between the window's events.
    constexpr int kPortalPollMs = 50;
    picker.PollPortal();
    if (picker.chosen) break;
    const int waitMs = picker.portal.Pending() ? kPortalPollMs : kLookAgainMs;
    const bool got = frames > 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, waitMs) != 0;
    if (!got && frames == 0 && picker.portal.Pending()) {
      continue;
    }
    if (!got && frames == 0) {
      picker.Look();
      frames = 1;
      continue;
    }
    if (got) {
      frames = std::max(frames, 2);
      switch (e.type) {
        case SDL_QUIT:
          return std::nullopt;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return std::nullopt;
          if (e.window.event == SDL_WINDOWEVENT_LEAVE) ui.MouseLeft();
          break;
        case SDL_MOUSEMOTION:
          ui.MouseMoved(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          ui.MouseMoved(e.button.x, e.button.y);
          if (e.button.button == SDL_BUTTON_LEFT) ui.MouseButton(0, e.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_MOUSEWHEEL:
          ui.MouseWheel(static_cast<float>(e.wheel.y));
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (e.type == SDL_KEYDOWN && !box.done) {
            // The box's one button answers Enter, Space and Escape, as the game's boxes do.
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE ||
                key == SDLK_ESCAPE) {
              box.done = true;
              break;
            }
          }
          if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE &&
              picker.mode != Mode::kList) {
            picker.mode = Mode::kList;
          }
          ui.Key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
          break;
        case SDL_DROPFILE:
          if (e.drop.file != nullptr) {
            fs::path dropped(e.drop.file);
            SDL_free(e.drop.file);
            if (box.done) picker.Choose(dropped, false);
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (frames > 0) --frames;
    int w = kWidth, h = kHeight;
    SDL_GetWindowSize(video.window, &w, &h);
    ui.BeginFrame(w, h, 1, 1);
    picker.Frame();
    const bool changed = picker.Changed();
    if (changed) frames = 3;
    if (!box.done) ui.Dialogs({&box}, false);
    SDL_SetRenderDrawColor(video.renderer, 0xf0, 0xf0, 0xf0, 0xff);
    SDL_RenderClear(video.renderer);
    ui.EndFrame(video.renderer);
    SDL_RenderPresent(video.renderer);
    // Said once a frame has shown it whole, so a test's next click lands on what it sees.
    if (debug && !changed && (picker.Shows() != traced || box.done != tracedBox)) {
      traced = picker.Shows();
      tracedBox = box.done;
      std::fprintf(stderr, "picker shows %s%s\n", traced.c_str(), box.done ? "" : " under a box");
    }
  }
  return picker.chosen;
}

}  // namespace twd3
