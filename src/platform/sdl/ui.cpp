#include "platform/sdl/ui.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "formats/file_reading.h"
#include "formats/font.h"
#include "platform/sdl/japanese_font.h"

namespace twd3 {
namespace {

constexpr float kFontPixels = 16.0f;
constexpr float kWrapWidth = 520.0f;
// The largest Japanese fonts, collections of several faces, stay under 30 MB.
constexpr size_t kMaxFontBytes = 64u << 20;

// The code point at *at, which moves past it; a malformed sequence gives one U+FFFD per byte.
char32_t NextCodePoint(std::string_view s, size_t* at) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  size_t i = *at;
  unsigned char b = byte(i);
  if (b < 0x80) {
    *at = i + 1;
    return b;
  }
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    *at = i + 1;
    return 0xFFFD;
  }
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      *at = i + 1;
      return 0xFFFD;
    }
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  *at = i + 1 + extra;
  return c;
}

// "##" in a label would hide the rest of the caption from the title bar.
std::string Label(const std::string& caption, int serial) {
  std::string out;
  for (char c : caption) {
    if (c == '#' && !out.empty() && out.back() == '#') out += ' ';
    out += c;
  }
  return out + "###twd3dialog" + std::to_string(serial);
}

// Dear ImGui copies a font it is not told it owns (all 6 MB of it, at every rebuild of the atlas,
// reading every page of the file). It is told it owns the mapped font, and its free of that one
// block, `keep`, is skipped. Set again before each thing that may free it, since another Ui may
// have set its own meanwhile.
void* AllocateForImGui(size_t size, void*) {
  return std::malloc(size);
}
void FreeForImGui(void* block, void* keep) {
  if (block != keep) std::free(block);
}
void KeepFont(const MappedFile& font) {
  ImGui::SetAllocatorFunctions(&AllocateForImGui, &FreeForImGui,
                               const_cast<uint8_t*>(font.Bytes().data()));
}

}  // namespace

Ui::Ui() {
  IMGUI_CHECKVERSION();
  KeepFont(fontData_);
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game folder is the working directory; write nothing there
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.BackendPlatformName = "twd3_sdl";
  // The menu can be walked with the keyboard once F10 has opened it.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;

  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.PopupRounding = 0;
  style.FrameRounding = 0;
  style.WindowBorderSize = 1;
  style.FramePadding = ImVec2(6, 2);
  style.ItemSpacing = ImVec2(8, 6);
  style.WindowPadding = ImVec2(14, 12);
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
  barHeight_ = static_cast<int>(kFontPixels + style.FramePadding.y * 2);
  // A box leaves the picture behind it as it is, as the system's message boxes do.
  style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0);

  fontPath_ = FindJapaneseFont();
  fontData_ = MappedFile(fontPath_, kMaxFontBytes);
  if (fontData_.Empty()) fontPath_.clear();
  // The boxes' buttons; the menu's labels come with the menu (NeedMenu).
  NeedText("はい(Y)いいえ(N)");
  BuildFonts();
}

Ui::~Ui() {
  ImGui::SetCurrentContext(context_);
  if (renderer_ != nullptr) Detach();
  KeepFont(fontData_);
  ImGui::DestroyContext(context_);
}

void Ui::BuildFonts() {
  ImGuiIO& io = ImGui::GetIO();
  KeepFont(fontData_);
  io.Fonts->Clear();
  if (fontData_.Empty()) {
    ImFontConfig config;
    config.SizePixels = kFontPixels;
    io.Fonts->AddFontDefault(&config);
  } else {
    ImFontGlyphRangesBuilder builder;
    // Only the glyphs the menu and the boxes use (NeedText): a whole Japanese range would cost
    // a large atlas and a long start.
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    for (uint16_t c : extraGlyphs_) builder.AddChar(c);
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    ranges_.assign(built.begin(), built.end());
    ImFontConfig config;
    config.FontDataOwnedByAtlas = true;  // see KeepFont: fontData_ outlives every rebuild
    config.OversampleH = 1;
    config.PixelSnapH = true;
    // Only read: the atlas writes nothing into the bytes of a font.
    io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(fontData_.Bytes().data()),
                                   static_cast<int>(fontData_.Bytes().size()), kFontPixels, &config,
                                   ranges_.data());
  }
  io.Fonts->Build();
  if (renderer_ != nullptr) ImGui_ImplSDLRenderer_DestroyFontsTexture();
  fontsDirty_ = false;
}

void Ui::NeedText(std::string_view utf8) {
  if (fontData_.Empty()) return;
  ImGui::SetCurrentContext(context_);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFont* font = atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, &i);
    if (c < 0x80 || c > 0xFFFF) continue;
    uint16_t ch = static_cast<uint16_t>(c);
    if (triedGlyphs_.count(ch) != 0) continue;
    if (font != nullptr && font->IsLoaded() && font->FindGlyphNoFallback(ch) != nullptr) continue;
    triedGlyphs_.insert(ch);
    extraGlyphs_.insert(ch);
    fontsDirty_ = true;
  }
}

int Ui::BarHeight() const {
  return barHeight_;
}

void Ui::Attach(SDL_Renderer* renderer) {
  ImGui::SetCurrentContext(context_);
  if (renderer_ != nullptr) Detach();
  ImGui_ImplSDLRenderer_Init(renderer);
  renderer_ = renderer;
}

void Ui::Detach() {
  ImGui::SetCurrentContext(context_);
  if (renderer_ == nullptr) return;
  ImGui_ImplSDLRenderer_Shutdown();
  renderer_ = nullptr;
  held_[0] = held_[1] = false;
  pressedSinceFrame_[0] = pressedSinceFrame_[1] = false;
  popupOpen_ = false;
  walking_ = false;
}

void Ui::MouseMoved(int x, int y) {
  mouseX_ = static_cast<float>(x);
  mouseY_ = static_cast<float>(y);
}

void Ui::Key(int scancode, bool down) {
  // Enter chooses an entry as Space does.
  if (scancode == SDL_SCANCODE_KP_ENTER || scancode == SDL_SCANCODE_RETURN) {
    scancode = SDL_SCANCODE_SPACE;
  }
  // A held key's repeats: ImGui repeats it itself.
  bool isDown = false;
  const auto last = std::find_if(keys_.rbegin(), keys_.rend(),
                                 [&](const auto& key) { return key.first == scancode; });
  if (last != keys_.rend()) {
    isDown = last->second;
  } else if (scancode >= 0 && scancode < static_cast<int>(IM_ARRAYSIZE(ImGuiIO::KeysDown))) {
    ImGui::SetCurrentContext(context_);
    isDown = ImGui::GetIO().KeysDown[scancode];
  }
  if (down && isDown) return;
  keys_.emplace_back(scancode, down);
}

// Keys typed faster than the frames come: one press a frame, once the walk's last step has
// settled (or has had a few frames to), and a release after the frame its press showed in.
void Ui::TakeKeys() {
  constexpr int kMaxFramesSettling = 8;
  const bool wait = settling_ && framesSettling_ < kMaxFramesSettling;
  framesSettling_ = wait ? framesSettling_ + 1 : 0;
  int pressed = -1;
  while (!keys_.empty()) {
    const auto [scancode, down] = keys_.front();
    if (down ? wait || pressed >= 0 : scancode == pressed) break;
    keys_.pop_front();
    ApplyKey(scancode, down);
    if (down) pressed = scancode;
  }
}

void Ui::ApplyKey(int scancode, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  // Left from the first popup goes round to the last, as the right arrow from the last entry
  // of a window's menu bar comes back to the first. A release always reaches ImGui: the press
  // may have reached it before the walk came here, and a key it holds down repeats.
  if (down && scancode == SDL_SCANCODE_LEFT && firstIsCurrent_) {
    wrapToLast_ = true;
    return;
  }
  // Right from the last goes round to the first, unless it opens the sub-menu it stands on.
  if (down && scancode == SDL_SCANCODE_RIGHT && lastIsCurrent_ && !onSubMenu_) {
    wrapToFirst_ = true;
    return;
  }
  if (scancode >= 0 && scancode < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
    io.KeysDown[scancode] = down;
  }
}

void Ui::MouseLeft() {
  mouseX_ = mouseY_ = -1e30f;
}

void Ui::MouseButton(int index, bool down) {
  if (index < 0 || index > 1) return;
  held_[index] = down;
  // A press and release between two frames still shows the press for one frame.
  if (down) pressedSinceFrame_[index] = true;
}

void Ui::MouseWheel(float lines) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().MouseWheel += lines;
}

void Ui::BeginFrame(int windowW, int windowH, float scaleX, float scaleY) {
  ImGui::SetCurrentContext(context_);
  if (fontsDirty_) BuildFonts();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize =
      ImVec2(static_cast<float>(std::max(windowW, 1)), static_cast<float>(std::max(windowH, 1)));
  io.DisplayFramebufferScale = ImVec2(scaleX, scaleY);
  uint64_t counter = SDL_GetPerformanceCounter();
  double dt = lastFrameCounter_ == 0 ? 1.0 / 60
                                     : static_cast<double>(counter - lastFrameCounter_) /
                                           SDL_GetPerformanceFrequency();
  lastFrameCounter_ = counter;
  io.DeltaTime = static_cast<float>(std::clamp(dt, 1e-4, 1.0));
  io.MousePos = ImVec2(mouseX_, mouseY_);

  for (int i = 0; i < 2; ++i) {
    io.MouseDown[i] = held_[i] || pressedSinceFrame_[i];
    pressedSinceFrame_[i] = false;
  }
  TakeKeys();
  if (renderer_ != nullptr) ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
}

std::u32string Ui::MissingGlyphs(std::string_view utf8) {
  ImGui::SetCurrentContext(context_);
  if (fontsDirty_) BuildFonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFont* font = atlas->Fonts.empty() ? nullptr : atlas->Fonts[0];
  std::u32string missing;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, &i);
    if (c < 0x20) continue;
    const bool drawn = font != nullptr && c <= 0xFFFF &&
                       font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
    if (!drawn && missing.find(c) == std::u32string::npos) missing += c;
  }
  return missing;
}

void Ui::MenuEntries(std::span<const MenuEntry> entries, std::vector<int>& commands,
                     const PlayerSettings& settings) {
  for (const MenuEntry& entry : entries) {
    if (entry.separator) {
      ImGui::Separator();
    } else if (entry.IsPopup()) {
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      const bool inPopup = ImGui::GetCurrentWindow() != barWindow_;
      if (inPopup && g.NavId == ImGui::GetID(entry.label.c_str())) onSubMenu_ = true;
      if (ImGui::BeginMenu(entry.label.c_str(), entry.enabled)) {
        MenuEntries(entry.entries, commands, settings);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(entry.label.c_str(),
                               entry.shortcut.empty() ? nullptr : entry.shortcut.c_str(),
                               entry.Checked(settings), entry.enabled)) {
      commands.push_back(entry.command);
    }
  }
}

void Ui::MenuBar(const MenuModel& menu, std::vector<int>& commands,
                 const PlayerSettings& settings) {
  // Half the usual gap between the bar's entries, so the last one (設定) fits a 640-wide window.
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x / 2, spacing.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  bool open = ImGui::BeginMainMenuBar();
  ImGui::PopStyleVar();
  if (!open) {
    ImGui::PopStyleVar();
    return;
  }
  const std::vector<MenuEntry>& bar = menu.bar;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  barWindow_ = ImGui::GetCurrentWindow();
  if (openFromKeyboard_ && !bar.empty()) {
    openFromKeyboard_ = false;
    // The popup opened this way takes the keyboard focus, so the arrows walk it at once.
    if (bar.front().IsPopup()) ImGui::OpenPopup(bar.front().label.c_str());
    // The keyboard's highlight shows at once, so the first Enter takes the first entry rather
    // than waiting for an arrow (NavVisible only reports; this is what it reports).
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  }
  if (wrapToLast_) {
    wrapToLast_ = false;
    if (!bar.empty() && bar.back().IsPopup()) {
      // Opening another popup at the bar's level closes the one that is open.
      ImGui::OpenPopup(bar.back().label.c_str());
      g.NavDisableHighlight = false;
    }
  }
  if (wrapToFirst_) {
    wrapToFirst_ = false;
    if (!bar.empty() && bar.front().IsPopup()) {
      ImGui::OpenPopup(bar.front().label.c_str());
      g.NavDisableHighlight = false;
    } else if (!bar.empty() && !barRects_.empty()) {
      // An entry of the bar itself: the keyboard goes back to the bar, onto it.
      ImGui::FocusWindow(barWindow_);
      ImGui::SetNavID(ImGui::GetID(bar.front().label.c_str()), ImGuiNavLayer_Menu, 0,
                      barRects_.front());
      g.NavDisableHighlight = false;
    }
  }
  // The walk has come onto an entry of the bar itself (Right from a popup, or from another such
  // entry): a popup it reaches opens at once, as when one is open already.
  const bool onBar = walking_ && g.NavWindow == barWindow_ && g.NavLayer == ImGuiNavLayer_Menu &&
                     !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  // Not while the keyboard's move is on its way to the next entry (it arrives a frame later).
  if (onBar && !g.NavMoveSubmitted && !g.NavMoveForwardToNextFrame) {
    for (const MenuEntry& entry : bar) {
      if (entry.IsPopup() && g.NavId == ImGui::GetID(entry.label.c_str())) {
        ImGui::OpenPopup(entry.label.c_str());
        g.NavDisableHighlight = false;
      }
    }
  }
  firstIsCurrent_ = onBar && !bar.empty() && g.NavId == ImGui::GetID(bar.front().label.c_str());
  lastIsCurrent_ = onBar && !bar.empty() && g.NavId == ImGui::GetID(bar.back().label.c_str());
  onSubMenu_ = false;
  const size_t taken = commands.size();
  barRects_.clear();
  for (size_t i = 0; i < bar.size(); ++i) {
    MenuEntries(std::span(&bar[i], 1), commands, settings);
    const ImVec2 pos = barWindow_->Pos;
    barRects_.push_back(ImRect(ImGui::GetItemRectMin().x - pos.x, ImGui::GetItemRectMin().y - pos.y,
                               ImGui::GetItemRectMax().x - pos.x, ImGui::GetItemRectMax().y - pos.y));
    if (!bar[i].IsPopup() || !ImGui::IsPopupOpen(bar[i].label.c_str())) continue;
    if (i == 0) firstIsCurrent_ = true;
    if (i + 1 == bar.size()) lastIsCurrent_ = true;
    // The bar remembers the open popup's entry as the one the keyboard is on, whoever opened it:
    // Left and Right out of the popup move on from there.
    barWindow_->NavLastIds[ImGuiNavLayer_Menu] = ImGui::GetID(bar[i].label.c_str());
    barWindow_->NavRectRel[ImGuiNavLayer_Menu] = barRects_.back();
  }
  tookCommand_ = commands.size() > taken;
  ImGui::EndMainMenuBar();
  ImGui::PopStyleVar();
}

void Ui::Notice(const std::string& text, bool belowBar) {
  const float top = belowBar ? static_cast<float>(BarHeight()) : 0.0f;
  ImGui::SetNextWindowPos(ImVec2(8, top + 8));
  ImGui::SetNextWindowBgAlpha(0.75f);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
      ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
      ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##notice", nullptr, kFlags)) {
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  }
  ImGui::End();
}

void Ui::DialogBody(Dialog& dialog, bool active, float wrap) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(dialog.text.c_str(), dialog.text.c_str() + dialog.text.size());
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 4));

  const ImVec2 button(88, 0);
  float buttonsW = dialog.question ? button.x * 2 + ImGui::GetStyle().ItemSpacing.x : button.x;
  float textW =
      std::min(wrap, ImGui::CalcTextSize(dialog.text.c_str(),
                                         dialog.text.c_str() + dialog.text.size(), false, wrap)
                         .x);
  float contentW = std::max(textW, buttonsW);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (contentW - buttonsW) / 2);
  if (!active) ImGui::BeginDisabled();
  if (dialog.question) {
    if (ImGui::Button("はい(Y)", button)) {
      dialog.done = true;
      dialog.yes = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("いいえ(N)", button)) {
      dialog.done = true;
      dialog.yes = false;
    }
  } else if (ImGui::Button("OK", button)) {
    dialog.done = true;
    dialog.yes = true;
  }
  if (!active) ImGui::EndDisabled();
}

void Ui::DrawModal(const std::vector<Dialog*>& stack, size_t index) {
  Dialog& dialog = *stack[index];
  std::string label = Label(dialog.caption, dialog.serial);
  if (!ImGui::IsPopupOpen(label.c_str())) ImGui::OpenPopup(label.c_str());
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(label.c_str(), nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                  ImGuiWindowFlags_NoSavedSettings)) {
    return;
  }
  float wrap = std::min(kWrapWidth, std::max(200.0f, ImGui::GetIO().DisplaySize.x - 80.0f));
  DialogBody(dialog, index + 1 == stack.size(), wrap);
  if (index + 1 < stack.size()) DrawModal(stack, index + 1);
  if (dialog.done) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void Ui::Dialogs(const std::vector<Dialog*>& stack, bool fillWindow) {
  if (stack.empty()) return;
  if (!fillWindow) {
    DrawModal(stack, 0);
    return;
  }
  Dialog& dialog = *stack.back();
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::Begin("##twd3box", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoCollapse);
  // The window follows the box's size, so the box must not follow the window's.
  DialogBody(dialog, true, kWrapWidth);
  ImVec2 size = ImGui::GetWindowSize();
  boxW_ = size.x;
  boxH_ = size.y;
  ImGui::End();
}

void Ui::EndFrame(SDL_Renderer* renderer) {
  popupOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  // The walk ends with a pick, or once neither a popup nor the bar has the keyboard (Escape).
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool barHasKeys = g.NavWindow != nullptr && g.NavWindow == barWindow_ &&
                          g.NavLayer == ImGuiNavLayer_Menu;
  if (tookCommand_ || (!popupOpen_ && !barHasKeys && !openFromKeyboard_)) walking_ = false;
  tookCommand_ = false;
  // A step of the walk takes ImGui a few frames (the move, the popup opening, its first entry
  // taking the keyboard); until it has settled the next key must wait for them.
  settling_ = walking_ && (g.NavMoveSubmitted || g.NavMoveForwardToNextFrame ||
                           g.NavInitRequest || g.NavId != lastNavId_ || popupOpen_ != lastPopupOpen_);
  lastNavId_ = g.NavId;
  lastPopupOpen_ = popupOpen_;
  ImGui::Render();
  if (renderer != nullptr && renderer == renderer_) {
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  }
}

void Ui::BoxSize(int* w, int* h) const {
  *w = static_cast<int>(boxW_ + 0.999f);
  *h = static_cast<int>(boxH_ + 0.999f);
}

}  // namespace twd3
