// BG, PLACE, PUTSP, DELSP and the archive switch: the layers a PRINT will show.
#include "engine/pictures.h"

#include <array>
#include <string>

#include "engine/command_table.h"
#include "engine/engine.h"
#include "engine/file_names.h"
#include "engine/pictures.h"
#include "engine/screen.h"
#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "graphics/hex_pair.h"
#include "graphics/keyed_copy.h"
#include "graphics/plugin_table.h"
#include "script/params.h"

namespace twd3 {
namespace {

constexpr size_t kMaxNameBytes = 255;

// Fills with the key colour; a channel outside 0…255 fills with its low eight bits.
void FillWithKey(SceneSurfaces& s, Surface& target, Rect area) {
  FillRect(target, area, static_cast<uint8_t>(s.transparentRed),
           static_cast<uint8_t>(s.transparentGreen), static_cast<uint8_t>(s.transparentBlue));
}

std::string Cut(std::string text) {
  if (text.size() > kMaxNameBytes) text.resize(kMaxNameBytes);
  return text;
}

bool ValidSlot(Engine& e, int32_t n, int32_t lowest, const char* message) {
  if (n >= lowest && n <= 9) return true;
  e.ScenarioError(Message(message));
  return false;
}

}  // namespace

Flow CmdBg(Engine& e) {
  Lexer& lx = e.lexer;
  SceneSurfaces& s = e.surfaces;
  lx.SkipWhite();
  if (lx.Peek() == '"') {
    TWD3_READ(name, ReadStringParam(lx));
    const int32_t literal = lx.MarkPos();
    e.pictures.backgroundName = Cut(name);
    Surface loaded;
    LoadPicture(e, name, loaded);
    if (loaded.width != SceneSurfaces::kWidth || loaded.height != SceneSurfaces::kHeight) {
      // The box names the size whatever went wrong; standard error names the real cause.
      ErrorDetail detail;
      if (loaded.Empty()) {
        detail.stderrMessage = MissingFileCause(e, literal, name, "picture");
        detail.notes.push_back("the message box reads \"背景画像は640x480固定です\"");
      } else {
        detail.notes.push_back("the picture is " + std::to_string(loaded.width) + "x" +
                               std::to_string(loaded.height));
      }
      e.ScenarioError(Message("背景画像は640x480固定です"), detail);
      return Flow::End;
    }
    if (!e.pictures.archiveMode) CheckFileSpelling(e, literal, name);
    DrawTo(loaded, s.backgroundSurface, 0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight);
  } else {
    TWD3_READ(token, ReadTokenParam(lx));
    if (token == "BLACK") {
      s.backgroundSurface.Fill(0, 0, 0);
      e.pictures.backgroundName = "black";
    } else if (token == "WHITE") {
      s.backgroundSurface.Fill(255, 255, 255);
      e.pictures.backgroundName = "white";
    } else if (!token.empty() && token[0] == '#') {
      if (token.size() != 7) {
        e.ScenarioError(Message("命令BG:ＲＧＢ指定はBG #rrggbb rr,gg,bbは二桁の１６進数"));
        return Flow::End;
      }
      s.backgroundSurface.Fill(static_cast<uint8_t>(HexPairValue(token[1], token[2])),
                               static_cast<uint8_t>(HexPairValue(token[3], token[4])),
                               static_cast<uint8_t>(HexPairValue(token[5], token[6])));
      e.pictures.backgroundName = "\\" + token.substr(1);
    } else {
      e.ScenarioError(Message("BG命令への指定が間違っています"));
      return Flow::End;
    }
  }
  ClearSpriteLayer(e);
  return EndOfCommand(lx);
}

Flow CmdPlace(Engine& e) {
  Lexer& lx = e.lexer;
  TWD3_READ(n, ReadNumberParam(lx));
  lx.SkipParamSeparators();
  if (!ValidSlot(e, n, 0, "命令PLACEでエラー。位置番号は０から９までです")) return Flow::End;
  std::array<int32_t, 4> at{};
  TWD3_READ(v, ReadNumbers<4>(lx, &at));
  SpriteSlot& slot = e.pictures.sprites[n];
  slot.left = v[0];
  slot.top = v[1];
  slot.right = v[2];
  slot.bottom = v[3];
  auto inside = [](int32_t value, int32_t limit) { return value >= 0 && value <= limit; };
  if (!inside(v[0], 639) || !inside(v[2], 639) || !inside(v[1], 479) || !inside(v[3], 479)) {
    // Said at the first coordinate outside.
    for (size_t i = 0; i < 4; ++i) {
      if (!inside(v[i], i % 2 == 0 ? 639 : 479)) {
        lx.MarkAt(at[i]);
        break;
      }
    }
    e.ScenarioError(Message("命令PLACEへの座標指定が範囲外です。範囲(0,0)-(639,379)"));
    return Flow::End;
  }
  return EndOfCommand(lx);
}

Flow CmdPutsp(Engine& e) {
  Lexer& lx = e.lexer;
  TWD3_READ(n, ReadNumberParam(lx));
  const int32_t slotPos = lx.MarkPos();
  lx.SkipParamSeparators();
  TWD3_READ(name, ReadStringParam(lx));
  const int32_t literal = lx.MarkPos();
  lx.MarkAt(slotPos);
  if (!ValidSlot(e, n, 0, "命令PUTSP:位置指定番号は０から９までです")) return Flow::End;
  lx.MarkAt(literal);
  SpriteSlot& slot = e.pictures.sprites[n];
  slot.file = Cut(name);
  if (!PutSprite(e, slot, name)) {
    e.Warning(literal, MissingFileCause(e, literal, name, "picture"), {"the sprite stays empty"});
  } else if (!e.pictures.archiveMode) {
    CheckFileSpelling(e, literal, name);
  }
  return EndOfCommand(lx);
}

Flow CmdDelsp(Engine& e) {
  TWD3_READ(n, ReadNumberParam(e.lexer));
  if (!ValidSlot(e, n, -1, "命令DELSP:位置指定番号は－１から９まで(－１は全部消す）です")) {
    return Flow::End;
  }
  if (n == -1) {
    ClearSpriteLayer(e);
  } else {
    SpriteSlot& slot = e.pictures.sprites[n];
    FillWithKey(e.surfaces, e.surfaces.spriteLayer,
                InclusiveRect(slot.left, slot.top, slot.right, slot.bottom));
    slot.file.clear();
  }
  return EndOfCommand(e.lexer);
}

Flow CmdArcon(Engine& e) {
  TWD3_READ(name, ReadStringParam(e.lexer));
  e.pictures.archiveFileName = Cut(name);
  e.pictures.archiveMode = 1;
  return EndOfCommand(e.lexer);
}

Flow CmdArcoff(Engine& e) {
  e.pictures.archiveMode = 0;
  return EndOfCommand(e.lexer);
}

}  // namespace twd3
