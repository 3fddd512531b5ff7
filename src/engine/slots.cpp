#include "engine/slots.h"

#include <span>
#include <string_view>

#include "engine/engine.h"
#include "engine/filters.h"
#include "engine/music.h"
#include "engine/pictures.h"
#include "engine/recorded_fields.h"
#include "engine/screen.h"
#include "graphics/blit.h"
#include "graphics/hex_pair.h"
#include "save/save_record.h"
#include "save/slot_card.h"

namespace twd3 {
namespace {

// The recorded fields into the engine, as the record's reader overwrites them.
void ApplyRecord(Engine& e, const SaveRecord& record) {
  RecordedFields game(e);
  FieldCopy copy;
  VisitFields(copy, record, game);
}

void RestoreBackgroundWave(Engine& e) {
  // A loop whose file has gone plays nothing: the old game's loop must not go on.
  if (e.media.bgWaveName != "none" && LoadWave(e, e.media.bgWaveName)) {
    PlayWaveLoop(e);
  } else {
    StopWave(e);
  }
}

void RestoreBackground(Engine& e) {
  Surface& background = e.surfaces.backgroundSurface;
  const std::string& name = e.pictures.backgroundName;
  if (name == "white") {
    background.Fill(255, 255, 255);
  } else if (name.size() == 7 && name[0] == '\\') {
    background.Fill(static_cast<uint8_t>(HexPairValue(name[1], name[2])),
                    static_cast<uint8_t>(HexPairValue(name[3], name[4])),
                    static_cast<uint8_t>(HexPairValue(name[5], name[6])));
  } else {
    // "black", "none", and a picture that no longer loads.
    background.Fill(0, 0, 0);
    if (name != "black" && name != "none") {
      Surface loaded;
      LoadPicture(e, name, loaded);
      DrawTo(loaded, background, 0, 0, SceneSurfaces::kWidth, SceneSurfaces::kHeight);
    }
  }
}

void RestoreSprites(Engine& e) {
  SceneSurfaces& s = e.surfaces;
  s.spriteLayer.Fill(static_cast<uint8_t>(s.transparentRed),
                     static_cast<uint8_t>(s.transparentGreen),
                     static_cast<uint8_t>(s.transparentBlue));
  for (const SpriteSlot& slot : e.pictures.sprites) {
    if (!slot.file.empty()) PutSprite(e, slot, slot.file);
  }
}

void RestoreMusic(Engine& e) {
  StopCd(e, false);
  StopMidi(e);
  if (e.media.currentMedium == 1) {
    PlayCdTrack(e, e.media.cdTrack);
    e.media.cdLoopTrack = e.media.cdTrack;
  } else if (e.media.currentMedium == 2) {
    PlayMidi(e, e.media.midiFileName);
  }
}

// Everything after the record has been read, in the order the screen and the music are rebuilt.
void Rebuild(Engine& e, const SaveRecord& record, bool keepSameMusic = false) {
  SceneSurfaces& s = e.surfaces;
  FinishBacklogPage(e.backlog);
  s.textLayer.Fill(1, 1, 1);
  const int32_t mediumBefore = e.media.currentMedium;
  const int32_t trackBefore = e.media.cdTrack;
  const std::string midiBefore = e.media.midiFileName;
  ApplyRecord(e, record);
  for (int i = 0; i < 2; ++i) LoadPicture(e, e.cursor.cursorFiles[i], s.cursorPictures[i]);
  RestoreBackgroundWave(e);
  RestoreBackground(e);
  RestoreSprites(e);
  BuildScene(e);
  CopyAll(s.sceneSurface, s.screenSurface);
  ApplyTintIfOn(e);
  e.PresentScreen();
  e.window.RequestRepaint();
  const MediaState& now = e.media;
  const bool same = now.currentMedium == mediumBefore &&
                    (now.currentMedium == 1   ? now.cdTrack == trackBefore
                     : now.currentMedium == 2 ? now.midiFileName == midiBefore
                                              : true);
  if (!keepSameMusic || !same) RestoreMusic(e);
  e.script.execState = ExecState::Ready;
  e.SetCaption(e.config.windowCaption);
  e.script.inputReady = true;
  e.clock.SetTimer(Engine::kMainTimer, 100);
  e.text.textCol = 0;
  e.text.textRow = 0;
  // The screen shows the bare scene: the first glyph or cursor draws the text window again.
  e.text.windowDimmed = 0;
}

}  // namespace

void TellWhereSavesGo(Engine& e) {
  std::optional<std::filesystem::path> dir = e.folder.TakeFallbackNotice();
  if (!dir) return;
  e.LoseFocus();
  e.window.MessageBox(e.window.AppName(),
                      "ゲームのフォルダに書き込めないため、セーブは次のフォルダに保存します。\n"
                      "The game's folder cannot be written; saves are kept in:\n" +
                          dir->string());
}

std::string SlotFileName(int32_t n) {
  return std::to_string(n) + ".sav";
}

bool WriteSlot(Engine& e, int32_t n) {
  return WriteSlotFile(e, SlotFileName(n));
}

bool WriteSlotFile(Engine& e, const std::string& name) {
  // Before the first save point there is nothing that would load again.
  if (e.save.saveRecord.empty()) return false;
  const std::string bytes = ToCrLf(e.save.saveRecord);
  if (e.folder.Write(name,
                     std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) {
    if (e.host.Settings().richSlots) {
      // The card follows its slot; without it the menu shows the row as before.
      SlotCard card{
          e.clock.LocalTimeText(), e.save.savePointPicture,
          SlotFileHash(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))};
      const std::string text = FormatSlotCard(card);
      e.folder.Write(SlotCardFileName(name),
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    TellWhereSavesGo(e);
    return true;
  }
  e.ShowBox(FormatMessage("%sに書き込めません", name));
  return false;
}

LoadOutcome LoadSlot(Engine& e, int32_t n) {
  return LoadSlotFile(e, SlotFileName(n));
}

LoadOutcome LoadSlotFile(Engine& e, const std::string& name) {
  const std::optional<uint64_t> size = e.folder.Size(name);
  if (!size) return LoadOutcome::kMissing;
  std::optional<std::vector<uint8_t>> bytes;
  // A file larger than any record is refused unread.
  if (*size <= RecordLimits::kFileBytes) {
    bytes = e.folder.Read(name, RecordLimits::kFileBytes);
    if (!bytes) return LoadOutcome::kMissing;
  }
  RecordParse parsed;
  if (bytes) {
    parsed = ParseSaveRecord(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        static_cast<int64_t>(e.script.scenario.bytes.size()));
  }
  if (!parsed.record) {
    e.ShowBox(FormatMessage("%sは壊れているため、ロードできません", name));
    return LoadOutcome::kDamaged;
  }
  Rebuild(e, *parsed.record);
  // The game loaded is the last save point, so that a save at once writes it again, and rollback
  // starts again from it.
  e.save.saveRecord =
      FromCrLf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  e.save.history.assign(1, e.save.saveRecord);
  e.save.waitPassed = false;
  if (e.host.Settings().richSlots) TakeSavePointPicture(e);
  return LoadOutcome::kLoaded;
}

bool RestoreRecord(Engine& e, std::string_view record, bool keepSameMusic) {
  RecordParse parsed =
      ParseSaveRecord(record, static_cast<int64_t>(e.script.scenario.bytes.size()));
  if (!parsed.record) return false;
  Rebuild(e, *parsed.record, keepSameMusic);
  if (e.host.Settings().richSlots) TakeSavePointPicture(e);
  return true;
}

void TakeSavePointPicture(Engine& e) {
  Surface small = Surface::Create(SlotCard::kWidth, SlotCard::kHeight);
  const Surface& screen = e.surfaces.screenSurface;
  if (screen.Empty()) return;
  StretchCopy(screen, Rect{0, 0, screen.width, screen.height}, small,
              Rect{0, 0, SlotCard::kWidth, SlotCard::kHeight});
  e.save.savePointPicture = std::move(small);
}

void ReadSlotCards(Engine& e) {
  for (int i = 0; i < SaveState::kMenuSlots; ++i) {
    SlotCard& card = e.save.cards[static_cast<size_t>(i)];
    card = SlotCard{};
    constexpr uint64_t kMaxCardBytes = 64 << 10;
    const std::string slot = SlotFileName(i), cardFile = SlotCardFileName(slot);
    const std::optional<std::vector<uint8_t>> bytes = e.folder.Read(cardFile, kMaxCardBytes);
    if (!bytes) continue;
    std::optional<SlotCard> parsed = ParseSlotCard(*bytes);
    if (!parsed) continue;
    const std::optional<std::vector<uint8_t>> slotBytes =
        e.folder.Read(slot, RecordLimits::kFileBytes);
    // A card left from the slot's last save shows nothing rather than another game's picture.
    if (slotBytes && CardBelongsToSlot(*parsed, *slotBytes, e.folder.ModifiedNs(slot),
                                       e.folder.ModifiedNs(cardFile))) {
      card = std::move(*parsed);
    }
  }
}

}  // namespace twd3
