#include "platform/sdl/skip_mark.h"

#include <imgui.h>

namespace twd3 {

void DrawSkipMark(float windowW, float top) {
  constexpr float kMargin = 8;
  ImGui::SetNextWindowPos(ImVec2(windowW - kMargin, top + kMargin), ImGuiCond_Always, ImVec2(1, 0));
  ImGui::SetNextWindowBgAlpha(0.75f);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
      ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
      ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##skipping", nullptr, kFlags)) ImGui::TextUnformatted(kSkipMarkText);
  ImGui::End();
}

}  // namespace twd3
