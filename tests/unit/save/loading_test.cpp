// Loading a saved game: the record checked first, then picture, music, caption and script state
// rebuilt, and the scenario going on from the recorded position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/slots.h"
#include "graphics/pixel_filters.h"
#include "save/save_record.h"
#include "support/game_run.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

using test::GameRun;
using testing::BmpOf;
using testing::Rgb;
using testing::SetPixel;
using testing::Solid;

constexpr Rgb kBack{0x20, 0x40, 0x60};
constexpr Rgb kSprite{0xC0, 0x10, 0x10};
// Magenta and green each serve as the key colour in some test, so neither may equal the background
// or the sprite's main colour.
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kGreen{0, 255, 0};

// The client rows hold three bytes per pixel in the order blue, green, red, so they are turned
// round here to compare with an Rgb.
Rgb Shown(GameRun& run, int x, int y) {
  const uint8_t* p = run.Host().Client().Row(y) + x * 3;
  return {p[2], p[1], p[0]};
}

// Gives up after 20 ticks of 100 ms. The ASSERT leaves only this helper, so a test that calls it
// runs on after a failure here.
void RunUntil(GameRun& run, ExecState state) {
  for (int i = 0; i < 20 && run.State() != state; ++i) run.Advance(100);
  ASSERT_EQ(run.State(), state);
}

// A background and a 100x100 sprite whose top-left 10x10 pixels are magenta and the next 10x10
// green, so that either key colour shows what lies below.
void WritePictures(GameRun& run) {
  auto bytes = [](const Surface& s) {
    std::vector<uint8_t> b = BmpOf(s);
    return std::string(b.begin(), b.end());
  };
  run.WriteRaw("BACK.BMP", bytes(Solid(640, 480, kBack)));
  Surface sprite = Solid(100, 100, kSprite);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // With the sprite placed at 100,100 the client point 105,105 falls in the magenta square and
      // 115,115 in the green one; 150,150 is plain sprite.
      SetPixel(sprite, x, y, kMagenta);
      SetPixel(sprite, x + 10, y + 10, kGreen);
    }
  }
  run.WriteRaw("SPRITE.BMP", bytes(sprite));
}

// The scenario depends on flag 5 surviving the load. On the first pass it is unset, so ON falls
// through to SAVE 0 and everything is then changed. After LOAD 0 the same ON finds it set and
// jumps to *LOADED; were the flag restored too, the script would save and change everything again.
TEST(Loading, RestoresThePictureVariablesCaptionAndReturnStackButNotTheFlags) {
  const std::string scenario =
      "*START\n"
      "DEFINE $V\nMOV $V,7\nCAPTION \"SAVED\"\n"
      "BG \"BACK.BMP\"\nPLACE 0,100,100,199,199\nPUTSP 0,\"SPRITE.BMP\"\nPRINT 0\n"
      "GOSUB *SUB\nCLICK\nEND\n"
      "*SUB\nTEXT CLEAR\nON 5 *LOADED\nSAVE 0\n"
      "SET 5\nMOV $V,99\nCAPTION \"CHANGED\"\nBG WHITE\nDELSP 0\nPRINT 0\n\x82\xa0\nCLICK\n"
      "LOAD 0\n"
      "*LOADED\nCLICK\nRETURN\n";
  // The start is held back so that both pictures are in the folder before BG and PUTSP ask for
  // them.
  GameRun run({{"0.txt", scenario}}, false);
  WritePictures(run);
  run.Start();
  RunUntil(run, ExecState::CommandClickWait);
  EXPECT_EQ(Shown(run, 150, 150), (Rgb{127, 127, 127}));  // white under the dimmed text window
  EXPECT_EQ(run.Host().Caption(), "CHANGED");
  ASSERT_NE(run.Engine().text.textRow, 0);  // text on the page

  run.Click();
  RunUntil(run, ExecState::CommandClickWait);
  Engine& e = run.Engine();
  // The read position stands behind the CLICK that waits: 14 is the length of the text searched
  // for. Including CLICK in the search skips the earlier *LOADED in the ON line.
  EXPECT_EQ(e.script.readPos, static_cast<int32_t>(scenario.find("*LOADED\nCLICK\n") + 14));
  EXPECT_EQ(run.Host().Caption(), "SAVED");
  EXPECT_EQ(e.variables.values, std::vector<int32_t>{7});
  EXPECT_EQ(e.globalFlags.flags[5], 1);  // flags live in global.sav, not in the record
  EXPECT_EQ(e.script.gosubDepth, 1);
  EXPECT_EQ(Shown(run, 50, 50), kBack);
  EXPECT_EQ(Shown(run, 150, 150), kSprite);
  EXPECT_EQ(Shown(run, 105, 105), kBack);   // the key colour lets the background show
  EXPECT_EQ(Shown(run, 115, 115), kGreen);  // any other colour is drawn
  EXPECT_EQ(e.text.textCol, 0);
  EXPECT_EQ(e.text.textRow, 0);
  EXPECT_EQ(e.text.windowDimmed, 0);

  run.Click();  // RETURN goes back behind the GOSUB of the saved game
  RunUntil(run, ExecState::CommandClickWait);
  // 11 bytes of GOSUB line and 6 of CLICK line make the 17.
  EXPECT_EQ(e.script.readPos, static_cast<int32_t>(scenario.find("GOSUB *SUB\nCLICK\n") + 17));
  EXPECT_EQ(e.script.gosubDepth, 0);
  EXPECT_EQ(run.Output(), "");
}

// A game at its first click with BACK.BMP and the sprite shown, and its record to vary.
struct SavedGame {
  // Ends with the game waiting at the first CLICK and the parsed record in hand. The parse result
  // is dereferenced unchecked, so the scenario must have passed a save point by then; a change to
  // it has to keep that true.
  SavedGame()
      : run({{"0.txt",
              "*START\nBG \"BACK.BMP\"\nPLACE 0,100,100,199,199\n"
              "PUTSP 0,\"SPRITE.BMP\"\nPRINT 0\nCLICK\nCLICK\n"}},
            false) {
    WritePictures(run);
    run.Start();
    RunUntil(run, ExecState::CommandClickWait);
    record = *ParseSaveRecord(run.Engine().save.saveRecord, 1 << 20).record;
  }
  // Writes the changed record as slot 1 and loads it directly, without a LOAD in the scenario. No
  // tick runs afterwards, so callers see the picture and the media log just as the load left them.
  LoadOutcome Load(const SaveRecord& r) {
    std::string text;
    EXPECT_TRUE(FormatSaveRecord(r, text));
    run.WriteRaw("1.sav", ToCrLf(text));
    return LoadSlot(run.Engine(), 1);
  }
  GameRun run;
  SaveRecord record;
};

// Each case changes one part of the record and looks at four points: bare background at 50, the
// magenta square at 105, the green one at 115 and plain sprite at 150. A colour name such as
// \0000ff reads as red, green, blue in hex, and a picture that is gone gives the same black as
// none.
TEST(Loading, RebuildsTheBackgroundSpritesKeyAndTintOfTheRecord) {
  Surface tinted = Solid(1, 1, kBack);
  // The expected tint comes from the filter itself, run on one background pixel, so this checks
  // that the load applies it with the recorded values, not the filter's arithmetic.
  ApplyTintPixels(tinted, 255, 128, 0);
  const uint8_t* t = tinted.At(0, 0);
  const struct {
    const char* what;
    void (*change)(SaveRecord&);
    Rgb at50, at105, at115, at150;
  } kCases[] = {
      {"none",
       [](SaveRecord& r) { r.backgroundName = "none"; },
       {0, 0, 0},
       {0, 0, 0},
       kGreen,
       kSprite},
      {"white",
       [](SaveRecord& r) { r.backgroundName = "white"; },
       {255, 255, 255},
       {255, 255, 255},
       kGreen,
       kSprite},
      {"blue",
       [](SaveRecord& r) { r.backgroundName = "\\0000ff"; },
       {0, 0, 255},
       {0, 0, 255},
       kGreen,
       kSprite},
      {"missing picture",
       [](SaveRecord& r) { r.backgroundName = "GONE.BMP"; },
       {0, 0, 0},
       {0, 0, 0},
       kGreen,
       kSprite},
      {"no sprites",
       [](SaveRecord& r) {
         for (auto& s : r.sprites) s.file.clear();
       },
       kBack, kBack, kBack, kBack},
      {"green key",
       [](SaveRecord& r) {
         // With green as the key the two squares swap roles: magenta is drawn at 105 and the
         // background shows at 115.
         r.transparentRed = 0;
         r.transparentBlue = 0;
         r.transparentGreen = 255;
       },
       kBack, kMagenta, kBack, kSprite},
  };
  for (const auto& c : kCases) {
    // A new game for each case, so that no change carries over into the next.
    SavedGame game;
    c.change(game.record);
    ASSERT_EQ(game.Load(game.record), LoadOutcome::kLoaded) << c.what;
    EXPECT_EQ(Shown(game.run, 50, 50), c.at50) << c.what;
    EXPECT_EQ(Shown(game.run, 105, 105), c.at105) << c.what;
    EXPECT_EQ(Shown(game.run, 115, 115), c.at115) << c.what;
    EXPECT_EQ(Shown(game.run, 150, 150), c.at150) << c.what;
  }
  SavedGame game;
  game.record.tintFilterOn = 1;
  game.record.tintRed = 255;
  game.record.tintGreen = 128;
  game.record.tintBlue = 0;
  ASSERT_EQ(game.Load(game.record), LoadOutcome::kLoaded);
  EXPECT_EQ(Shown(game.run, 50, 50), (Rgb{t[2], t[1], t[0]}));
  EXPECT_EQ(game.run.Engine().pictures.tintFilterOn, 1);
}

// Compares the exact media commands of a load. The old sound and CD are stopped before the
// recorded music starts, even when nothing was playing; a recorded wave that exists shows as a
// sound loop in place of the sound stop.
TEST(Loading, ReplacesTheMusicWithTheRecordedOne) {
  const struct {
    const char* what;
    void (*change)(SaveRecord&);
    const char* log;  // the media log of the load, the temporary folder written TMP
  } kCases[] = {
      {"CD track 5",
       [](SaveRecord& r) {
         r.currentMedium = 1;
         r.cdTrack = 5;
       },
       "sound stop\nstop cdaudio\nclose cdaudio\nstop cdaudio\nclose cdaudio\n"
       "open cdaudio shareable\nset cdaudio time format tmsf\nseek cdaudio to 5\n"
       // No track files: no disc, so the play to the next track fails and the plain play follows.
       "play cdaudio notify to 6\nplay cdaudio notify\n"},
      {"nothing", [](SaveRecord& r) { r.currentMedium = 0; },
       "sound stop\nstop cdaudio\nclose cdaudio\n"},
      {"MIDI",
       [](SaveRecord& r) {
         r.currentMedium = 2;
         r.midiFileName = "BGM.MID";
       },
       "sound stop\nstop cdaudio\nclose cdaudio\n"
       "open TMP\\twd3mdtm.mid type sequencer alias midifile\nplay midifile notify from 0\n"},
      {"a background wave", [](SaveRecord& r) { r.bgWaveName = "RAIN.WAV"; },
       "sound loop\nstop cdaudio\nclose cdaudio\n"},
      {"a background wave that is gone", [](SaveRecord& r) { r.bgWaveName = "GONE.WAV"; },
       "sound stop\nstop cdaudio\nclose cdaudio\n"},
  };
  for (const auto& c : kCases) {
    SavedGame game;
    // Both files exist in each case, GONE.WAV in none, which is what separates the two wave cases.
    game.run.WriteRaw("RAIN.WAV", "RIFF");
    game.run.WriteRaw("BGM.MID", "MThd");
    c.change(game.record);
    // Marks the end of the log so far, so that only what the load adds is compared.
    const size_t before = game.run.MediaLog().size();
    ASSERT_EQ(game.Load(game.record), LoadOutcome::kLoaded) << c.what;
    std::string log = game.run.MediaLog().substr(before);
    const std::string temp = game.run.Engine().folder.TempDir().string();
    // The temporary folder differs between runs, and its path appears in the log only when the
    // MIDI copy is opened.
    if (size_t at = log.find(temp); at != std::string::npos) log.replace(at, temp.size(), "TMP");
    EXPECT_EQ(log, c.log) << c.what;
  }
  // A MIDI sequence that plays is stopped, and its copy goes, before the recorded music starts.
  SavedGame game;
  game.run.WriteRaw("BGM.MID", "MThd");
  game.record.currentMedium = 2;
  game.record.midiFileName = "BGM.MID";
  // This first load sets the MIDI sequence playing, so that the second has something to stop.
  ASSERT_EQ(game.Load(game.record), LoadOutcome::kLoaded);
  game.record.currentMedium = 1;
  game.record.cdTrack = 3;
  const size_t before = game.run.MediaLog().size();
  ASSERT_EQ(game.Load(game.record), LoadOutcome::kLoaded);
  const std::string stops =
      "sound stop\nstop cdaudio\nclose cdaudio\nstop midifile\nclose midifile\n";
  // Only the leading commands are compared; the CD commands that follow are covered by the first
  // case above.
  EXPECT_EQ(game.run.MediaLog().substr(before, stops.size()), stops);
  EXPECT_EQ(game.run.Engine().media.cdLoopTrack, 3);
}

// Everything a failed load could have touched.
struct Snapshot {
  // Copies the values, so that later changes in the run don't reach an earlier snapshot.
  explicit Snapshot(GameRun& run)
      : client(run.Host().Client().bgr),
        textLayer(run.Engine().surfaces.textLayer.pixels),
        values(run.Engine().variables.values),
        readPos(run.Engine().script.readPos),
        caption(run.Host().Caption()),
        media(run.MediaLog()),
        record(run.Engine().save.saveRecord) {}
  // Compares all members, so a new one counts as soon as it is declared and filled in the
  // constructor.
  bool operator==(const Snapshot&) const = default;
  std::vector<uint8_t> client, textLayer;
  std::vector<int32_t> values;
  int32_t readPos;
  std::string caption, media, record;
};

// The n-th line (from 1) of a record replaced.
std::string WithLine(std::string text, int n, const std::string& line) {
  // Steps over n - 1 newlines, then replaces up to the next one, which stays. For n = 2 in
  // "a\nb\nc\n" the start is 2 and the length 1, so just the b goes. The text must have at least n
  // lines ended by a newline, or the search wraps back to its beginning.
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
  return text.replace(start, text.find('\n', start) - start, line);
}

// Walks through six bad slots in one game. After each the state must equal the snapshot taken
// before the click, which also shows that the record is checked before music, picture or variables
// are touched.
TEST(Loading, AMissingOrDamagedSlotChangesNothingAndTheScenarioGoesOn) {
  std::string scenario = "*START\nDEFINE $V\nMOV $V,3\nBG \"BACK.BMP\"\nPRINT 0\n\x82\xa0\nCLICK\n";
  // Each LOAD is followed by its own CLICK, so a refused load comes to rest at a known place
  // before the next is tried.
  for (int slot = 3; slot <= 8; ++slot) scenario += "LOAD " + std::to_string(slot) + "\nCLICK\n";
  GameRun run({{"0.txt", scenario}}, false);
  WritePictures(run);
  run.Start();
  RunUntil(run, ExecState::CommandClickWait);
  // Slot 3 is missing; 4 to 8 are the game's own record damaged.
  const std::string record = run.Engine().save.saveRecord;
  run.WriteRaw("4.sav", ToCrLf(record.substr(0, record.size() / 2)));
  // A word where the record has a number.
  run.WriteRaw("5.sav", ToCrLf(WithLine(record, 3, "bold")));
  run.WriteRaw("6.sav", ToCrLf(WithLine(record, 24, "100000")));
  run.WriteRaw("7.sav", ToCrLf(WithLine(record, 23, std::string(256, 'N'))));
  // The length of 16 is given because the text contains zero bytes, which would otherwise end the
  // string early. The record behind the PNG header is whole, so the header alone must cause the
  // refusal.
  run.WriteRaw("8.sav", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + record);
  std::string boxes;
  for (int slot = 3; slot <= 8; ++slot) {
    const std::string next = "LOAD " + std::to_string(slot) + "\nCLICK\n";
    const Snapshot before(run);
    // The click ends the waiting CLICK, and the tick after it runs the LOAD and reaches the next
    // one.
    run.Click();
    run.Advance(100);
    ASSERT_EQ(run.State(), ExecState::CommandClickWait) << next;
    EXPECT_EQ(run.Engine().script.readPos, static_cast<int32_t>(scenario.find(next) + next.size()))
        << next;
    Snapshot after(run);
    // The read position is meant to move on and was checked above, so it is levelled before the
    // rest is compared.
    after.readPos = before.readPos;
    EXPECT_TRUE(after == before) << next;
    // Only a damaged slot is worth a word to the player.
    if (slot > 3) {
      boxes += "[box] twd3 | " + std::to_string(slot) +
               ".sav\xe3\x81\xaf\xe5\xa3\x8a\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3\x82\x8b\xe3"
               "\x81\x9f\xe3\x82\x81\xe3\x80\x81\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x89\xe3\x81\xa7"
               "\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n";
    }
  }
  // Comparing the whole output at the end also shows that slot 3 gave no box and that the others
  // gave one each, in order.
  EXPECT_EQ(run.Output(), boxes);
}

}  // namespace
}  // namespace twd3
