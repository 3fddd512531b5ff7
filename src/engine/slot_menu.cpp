#include "engine/slot_menu.h"

#include <algorithm>

#include "engine/choices.h"
#include "engine/engine.h"
#include "engine/slots.h"
#include "engine/text_events.h"
#include "engine/wait_cursor.h"
#include "graphics/blit.h"
#include "graphics/dimming.h"
#include "save/slot_menu_layout.h"
#include "text/glyph_ink.h"
#include "text/text_line.h"

namespace twd3 {

void SlotMenuCommand(Engine& e, bool load) {
  if (e.script.skipMode || e.script.trapActive) return;
  switch (e.script.execState) {
    case ExecState::Ready:
    case ExecState::ClickWait:
    case ExecState::PageWait:
    case ExecState::ChoiceWait:
      e.save.slotMenuIsLoad = load ? 1 : 0;
      OpenSlotMenu(e);
      break;
    default:
      break;
  }
}

void OpenSlotMenu(Engine& e) {
  e.clock.KillTimer(Engine::kMainTimer);
  e.clock.KillTimer(Engine::kCursorTimer);
  ScriptState& script = e.script;
  if (script.execState == ExecState::ClickWait || script.execState == ExecState::PageWait) {
    StopWaitCursor(e);
  }
  script.savedExecState = script.execState;
  script.execState = ExecState::SaveLoadMenu;
  for (int i = 0; i < SaveState::kMenuSlots; ++i) {
    e.save.slotExists[i] = e.folder.Readable(SlotFileName(i)) ? 1 : 0;
  }
  if (e.host.Settings().richSlots) ReadSlotCards(e);
  SceneSurfaces& s = e.surfaces;
  // The snapshot that closing brings back.
  CopyAll(s.screenSurface, s.spriteWorkSurface);
  CopyAll(s.sceneSurface, s.screenSurface);
  DimRect(s.screenSurface, Rect{0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight});
  e.save.savedWindowDimmed = e.text.windowDimmed;
  e.text.windowDimmed = 0;
  e.choices.hoverIndex = -1;
  DrawSlotMenu(e);
  if (e.host.Text()) {
    std::string rows[SlotMenuLayout::kSlots + 1] = {
        std::string(SlotMenuTitle(e.save.slotMenuIsLoad != 0))};
    for (int i = 0; i < SlotMenuLayout::kSlots; ++i) {
      rows[i + 1] = SlotRowText(e.config.saveSlotWord, i);
    }
    SendMenuRows(e, rows, SlotMenuLayout::kSlots + 1);
  }
}

namespace {

// Where the rich slots' picture of the highlighted slot goes: under the rows, centred.
constexpr Rect kCardArea{320 - SlotCard::kWidth / 2, 330, 320 + SlotCard::kWidth / 2,
                         330 + SlotCard::kHeight};

void DrawSlotCardPicture(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  if (s.screenSurface.width < kCardArea.right || s.screenSurface.height < kCardArea.bottom) return;
  const int hover = e.choices.hoverIndex;
  const SlotCard* card = hover >= 0 && hover < SaveState::kMenuSlots && e.save.slotExists[hover]
                             ? &e.save.cards[static_cast<size_t>(hover)]
                             : nullptr;
  if (card != nullptr && card->picture.width == SlotCard::kWidth &&
      card->picture.height == SlotCard::kHeight) {
    for (int y = 0; y < SlotCard::kHeight; ++y) {
      std::copy_n(card->picture.Row(y), SlotCard::kWidth * 3,
                  s.screenSurface.At(kCardArea.left, kCardArea.top + y));
    }
  } else {
    // The menu's own background, as it was drawn when it opened.
    CopyRect(s.sceneSurface, s.screenSurface, kCardArea);
    DimRect(s.screenSurface, kCardArea);
  }
}

}  // namespace

void DrawSlotMenu(Engine& e) {
  using L = SlotMenuLayout;
  Surface& screen = e.surfaces.screenSurface;
  const FontRequest font = SlotMenuFont();
  // Glyph masks are all or nothing per pixel, so a row redrawn over itself covers the old colour.
  PaintTextLine(screen, e.fonts, font, SlotMenuTitle(e.save.slotMenuIsLoad != 0), L::kTitleX,
                L::kTitleY, RgbColour{L::kTitleRed, L::kTitleGreen, L::kTitleBlue});
  const TextState& t = e.text;
  const bool rich = e.host.Settings().richSlots;
  for (int i = 0; i < L::kSlots; ++i) {
    std::string text = SlotRowText(e.config.saveSlotWord, i);
    // A rich slot's row says when it was saved (the time is plain ASCII, as Shift_JIS is).
    if (rich && e.save.slotExists[i] && !e.save.cards[static_cast<size_t>(i)].savedAt.empty()) {
      text += "  " + e.save.cards[static_cast<size_t>(i)].savedAt;
    }
    const uint32_t colour =
        SlotRowColour(i, e.choices.hoverIndex, e.save.slotExists[i] != 0, t.highlightColourIndex,
                      t.normalColourIndex, t.emptySlotColourIndex);
    PaintTextLine(screen, e.fonts, font, text, SlotRowLeft(text.size()), SlotRowTop(i),
                  ColourToRgb(colour));
  }
  if (rich) DrawSlotCardPicture(e);
  e.PresentScreen();
}

void HoverSlotMenu(Engine& e, int x, int y) {
  const int row = SlotMenuRowAt(x, y);
  if (row >= 0) {
    const bool moved = e.choices.hoverIndex != row;
    e.choices.hoverIndex = row;
    DrawSlotMenu(e);
    if (moved) SendHighlighted(e, SlotRowText(e.config.saveSlotWord, row));
  } else if (e.choices.hoverIndex != -1) {
    e.choices.hoverIndex = -1;
    DrawSlotMenu(e);
  }
}

void MoveSlotHighlight(Engine& e, int step) {
  constexpr int kRows = SaveState::kMenuSlots;
  int& hover = e.choices.hoverIndex;
  if (step == 0) return;
  hover = hover < 0 ? (step > 0 ? 0 : kRows - 1) : ((hover + step) % kRows + kRows) % kRows;
  DrawSlotMenu(e);
  SendHighlighted(e, SlotRowText(e.config.saveSlotWord, hover));
}

void ClickSlotMenu(Engine& e) {
  const int slot = e.choices.hoverIndex;
  if (slot < 0 || slot >= SaveState::kMenuSlots) return;
  if (!e.save.slotMenuIsLoad) {
    WriteSlot(e, slot);
    e.choices.hoverIndex = -1;
    CloseSlotMenu(e);
    return;
  }
  if (!e.save.slotExists[slot]) return;
  switch (LoadSlot(e, slot)) {
    case LoadOutcome::kLoaded:
      e.choices.hoverIndex = -1;
      e.script.execState = ExecState::Ready;
      break;
    case LoadOutcome::kMissing:
      // The file went away while the menu was open.
      e.save.slotExists[slot] = 0;
      DrawSlotMenu(e);
      break;
    case LoadOutcome::kDamaged:
      // The player has read why; the menu stays for another slot or a right click.
      break;
  }
}

void CloseSlotMenu(Engine& e) {
  e.clock.SetTimer(Engine::kMainTimer, 100);
  ScriptState& script = e.script;
  script.execState = script.savedExecState;
  e.text.windowDimmed = e.save.savedWindowDimmed;
  CopyAll(e.surfaces.spriteWorkSurface, e.surfaces.screenSurface);
  if (script.execState == ExecState::ClickWait) ShowWaitCursor(e, 0);
  if (script.execState == ExecState::PageWait) ShowWaitCursor(e, 1);
  // The text layer is kept, since later redraws of the text window lay the page back from it.
  // The options come back unhighlighted, as hoverIndex now says.
  if (script.execState == ExecState::ChoiceWait) DrawChoices(e);
  e.window.RequestRepaint();
}

}  // namespace twd3
