// What an author at work sees: errors said at the statement that lacks a parameter, hints for
// swapped letters, --warp and --watch.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/engine_app.h"
#include "app/engine_window.h"
#include "formats/sjis.h"
#include "support/game_run.h"

namespace twd3 {
namespace {

// The first line of standard error: where the error is said and what it says.
std::string FirstLine(const std::string& text) {
  // Without a line end, find gives npos and the whole text is returned.
  return text.substr(0, text.find('\n'));
}

TEST(Authoring, AMissingParameterIsSaidAtItsStatementWhileTheBoxKeepsItsText) {
  const struct {
    const char* scenario;
    const char* headline;
    const char* box;
  } cases[] = {
      {"*START\nPLACE 0,240,150,399\nPUTSP 0,\"a.bmp\"\nEND\n",
       "0.txt:2:1: error: 数字を指定すべき場所に、数字が来ませんでした",
       "数字を指定すべき場所に、数字が来ませんでした"},
      {"*START\nSELECT 3,\"はい\",*YES,\"いいえ\",*NO\n*YES\n*NO\nEND\n",
       "0.txt:2:1: error: 文字列を指定すべき場所に、文字列が来ませんでした",
       "文字列を指定すべき場所に、文字列が来ませんでした"},
      // After a comma the author meant the next line: the error stays where the reader looked.
      {"*START\nPLACE 0,240,150,399,\nPUTSP 0,\"a.bmp\"\nEND\n",
       "0.txt:3:1: error: 数字を指定すべき場所に、数字が来ませんでした",
       "数字を指定すべき場所に、数字が来ませんでした"},
  };
  for (const auto& c : cases) {
    test::GameRun run({{"0.txt", c.scenario}});
    run.Advance(1000);
    // Compares the whole output, so exactly one box may appear and it must not carry the file
    // position, which goes to standard error only.
    EXPECT_EQ(run.Output(), std::string("[box] twd3 | ") + c.box + "\n") << c.scenario;
    EXPECT_EQ(FirstLine(run.Warnings()), c.headline) << run.Warnings();
  }
  // The first case again, now for the notes that follow the headline.
  test::GameRun run({{"0.txt", "*START\nPLACE 0,240,150,399\nPUTSP 0,\"a.bmp\"\nEND\n"}});
  run.Advance(1000);
  const std::string err = run.Warnings();
  // The headline points at 2:1, where the statement starts; this note adds 3:1, where the missing
  // number was looked for.
  EXPECT_NE(err.find("0.txt:3:1: note: the statement's line ends before this parameter; the game "
                     "looked for it here"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("note: PLACE is written PLACE n, left, top, right, bottom"), std::string::npos)
      << err;
}

// Covers three kinds of name, each with two neighbouring letters exchanged: a label, a command and
// a picture file.
TEST(Authoring, SwappedLettersGetAHint) {
  test::GameRun labels({{"0.txt", "*START\nGOTO *JUGDE\n*JUDGE\nEND\n"}});
  labels.Advance(1000);
  EXPECT_NE(labels.Warnings().find("note: did you mean '*JUDGE'?"), std::string::npos)
      << labels.Warnings();
  test::GameRun commands({{"0.txt", "*START\nWIAT 5\nEND\n"}});
  commands.Advance(1000);
  EXPECT_NE(commands.Warnings().find("note: did you mean 'WAIT'?"), std::string::npos)
      << commands.Warnings();
  // The file under the right spelling has to exist in the game folder, since the hint is drawn
  // from what is there.
  test::GameRun files({{"0.txt", "*START\nBG \"ksy.bmp\"\nEND\n"}, {"sky.bmp", ""}});
  files.Advance(1000);
  EXPECT_NE(files.Warnings().find("no picture \"ksy.bmp\" in the game folder; did you mean "
                                  "\"sky.bmp\"?"),
            std::string::npos)
      << files.Warnings();
}

TEST(Authoring, AStringLeftOpenIsSaidSo) {
  // The next string's opening quote closes it: the picture's name runs over three lines.
  test::GameRun run({{"0.txt", "*START\nBG \"sky.bmp\nPRINT 0\nBG \"sky.bmp\"\nEND\n"}});
  run.Advance(1000);
  // Column 4 is the opening quote after "BG ", not the later quote where the string happened to
  // end.
  EXPECT_EQ(FirstLine(run.Warnings()),
            "0.txt:2:4: error: the string that starts here is not closed");
  // Here no later quote exists, so the string runs to the end of the scenario. Column 9 is again
  // the opening quote, after "CAPTION ".
  test::GameRun end({{"0.txt", "*START\nCAPTION \"open\n"}});
  end.Advance(1000);
  EXPECT_EQ(FirstLine(end.Warnings()),
            "0.txt:2:9: error: the string that starts here is not closed");
}

TEST(Authoring, WarpStartsAtALabelOrALine) {
  const char* scenario = "*START\nはじめ@\nEND\n*LATER\nあとで@\nEND\n";
  for (const char* place : {"*later", "0.txt:5"}) {
    // The false keeps the run from starting at once, because the warp has to be set before Start.
    test::GameRun run({{"0.txt", scenario}}, false);
    run.App().SetWarp(place);
    ASSERT_TRUE(run.Start());
    run.Advance(1000);
    EXPECT_EQ(run.State(), ExecState::ClickWait) << place;
    // Three glyphs of あとで, read from line 5.
    EXPECT_EQ(run.Engine().text.textCol, 3) << place;
    EXPECT_EQ(run.Engine().script.scenario.sources.Where(run.Engine().script.scenario.bytes,
                                                         run.Engine().script.readPos),
              "0.txt:5")
        << place;
  }
  // In order: an unknown label, a line past the end, a file that is not there, and a word that is
  // neither a label with its star nor a file with a line.
  for (const char* place : {"*NOWHERE", "0.txt:99", "9.txt:1", "later"}) {
    test::GameRun run({{"0.txt", scenario}}, false);
    run.App().SetWarp(place);
    // The result is not checked here; the failure is judged by the closed window and the script
    // error flag below.
    run.Start();
    run.Advance(1000);
    EXPECT_TRUE(run.Closed()) << place;
    EXPECT_TRUE(run.App().EndedByScriptError()) << place;
  }
}

// A route's set-up is at *START: the warp plays it up to its first wait, and declares what the
// ways to the place DEFINE, but not what a route that does not lead there does.
TEST(Authoring, WarpPlaysTheStartsSetUpAndDeclaresTheWaysVariables) {
  const char* scenario =
      "*START\nDEFINE $LOVE\nMOV $LOVE,5\nTEXT CLEAR\nはじまり@\n"
      "SELECT 2,\"甲\",*A,\"乙\",*B\n"
      "*A\nDEFINE $SEEN, $A_ONLY\nMOV $SEEN,1\nGOTO *EPILOGUE\n"
      "*B\nDEFINE $SEEN\nMOV $SEEN,2\nGOSUB *SUB\nGOTO *EPILOGUE\n"
      "*SUB\nDEFINE $IN_SUB\nRETURN\n"
      "*EPILOGUE\nDEFINE $LATE\nADD $LOVE,$SEEN\nおわり@\nEND\n";
  const struct {
    const char* place;
    std::vector<std::string> variables;  // at the route's first wait, in order
    int love;
  } cases[] = {
      // The other route's DEFINE $SEEN is not declared, or this route's would be a second one.
      {"*A", {"LOVE", "SEEN", "A_ONLY", "LATE"}, 6},
      {"*b", {"LOVE", "SEEN", "IN_SUB", "LATE"}, 7},
      // Both routes and the subroutine lead there; $LATE is declared by the epilogue itself.
      {"*epilogue", {"LOVE", "SEEN", "A_ONLY", "IN_SUB", "LATE"}, 5},
      {"0.txt:21", {"LOVE", "SEEN", "A_ONLY", "IN_SUB", "LATE"}, 5},
  };
  for (const auto& c : cases) {
    test::GameRun run({{"0.txt", scenario}}, false);
    run.App().SetWarp(c.place);
    ASSERT_TRUE(run.Start());
    run.Advance(2000);
    ASSERT_FALSE(run.Closed()) << c.place << "\n" << run.Output() << run.Warnings();
    EXPECT_EQ(run.State(), ExecState::ClickWait) << c.place;
    // おわり on a page of its own: the start's text went with its wait.
    EXPECT_EQ(run.Engine().text.textCol, 3) << c.place;
    const Variables& v = run.Engine().variables;
    EXPECT_EQ(v.names, c.variables) << c.place;
    EXPECT_EQ(v.values[v.Find("LOVE")], c.love) << c.place;
  }
}

TEST(Authoring, WatchReloadsAndGoesOnFromThePageKeepingVariables) {
  test::GameRun run({{"0.txt", "*START\nDEFINE $N\nMOV $N,7\n*PAGE\nTEXT CLEAR\nいち@\nEND\n"}},
                    false);
  // Set before Start, like the warp above.
  run.App().SetWatch(true);
  ASSERT_TRUE(run.Start());
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ClickWait);
  // WriteRaw gets bytes as they are to stand in the file, so the Japanese text is converted to
  // Shift_JIS first.
  run.WriteRaw("0.txt",
               Utf8ToSjis("*START\nDEFINE $N\nMOV $N,7\n*PAGE\nTEXT CLEAR\nにいさん@\nEND\n"));
  run.Advance(1000);
  EXPECT_EQ(run.State(), ExecState::ClickWait);
  // Four glyphs of にいさん, where いち had two: the page was read anew from the changed file.
  EXPECT_EQ(run.Engine().text.textCol, 4);
  EXPECT_EQ(run.Engine().variables.values[run.Engine().variables.Find("N")], 7);
  EXPECT_NE(run.Warnings().find("the scenario changed; going on at 0.txt:"), std::string::npos)
      << run.Warnings();

  // An error keeps the window open until the next change mends it.
  run.WriteRaw("0.txt",
               Utf8ToSjis("*START\nDEFINE $N\nMOV $N,7\n*PAGE\nTEXT CLEAR\nGOTO *NOWHERE\n"));
  run.Advance(1000);
  EXPECT_FALSE(run.Closed());
  // While watching, the box also gives the place, after a line break that the output shows as \n.
  // 6:6 is the star of the label in "GOTO *NOWHERE".
  EXPECT_NE(run.Output().find("ラベル*NOWHEREが見つかりません。\\n0.txt:6:6"), std::string::npos)
      << run.Output();
  run.WriteRaw("0.txt",
               Utf8ToSjis("*START\nDEFINE $N\nMOV $N,7\n*PAGE\nTEXT CLEAR\nなおった@\nEND\n"));
  run.Advance(1000);
  EXPECT_FALSE(run.Closed());
  // The same run recovers from the error without another Start, and waits after the four glyphs of
  // なおった.
  EXPECT_EQ(run.State(), ExecState::ClickWait);
  EXPECT_EQ(run.Engine().text.textCol, 4);
}

// A statement since the page's save point runs again after each reload, from the state recorded
// there: an ADD counts once, however often the file is saved.
TEST(Authoring, WatchPlaysThePageAgainFromItsSavePointsState) {
  const std::string before = "*START\nDEFINE $N\nTEXT CLEAR\nADD $N,1\n";
  test::GameRun run({{"0.txt", before + "いち@\nEND\n"}}, false);
  run.App().SetWatch(true);
  ASSERT_TRUE(run.Start());
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ClickWait);
  for (const char* text : {"に@", "さん@", "よん@"}) {
    run.WriteRaw("0.txt", Utf8ToSjis(before + text + "\nEND\n"));
    run.Advance(1000);
    ASSERT_EQ(run.State(), ExecState::ClickWait) << text << run.Warnings();
    EXPECT_EQ(run.Engine().variables.values[run.Engine().variables.Find("N")], 1) << text;
  }
}

// The music the save point recorded, playing already, plays on through a reload.
TEST(Authoring, WatchLeavesTheRecordedMusicPlaying) {
  const std::string before = "*START\nMEDIA MIDI\nMIDI \"song.mid\"\nTEXT CLEAR\n";
  test::GameRun run({{"0.txt", before + "いち@\nEND\n"}, {"song.mid", "MThd"}}, false);
  run.App().SetWatch(true);
  ASSERT_TRUE(run.Start());
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ClickWait);
  run.WriteRaw("0.txt", Utf8ToSjis(before + "に@\nEND\n"));
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ClickWait) << run.Warnings();
  const std::string log = run.MediaLog();
  auto count = [&log](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("play midifile"), 1u) << log;
  EXPECT_EQ(count("stop midifile"), 0u) << log;
}

// The three-route game of tests/scenarios: warped into a route, whose page DEFINEs its own
// variable, and saved twice: each reload replays the page from the route's save point, so the
// DEFINE declares once and the ADDs count once.
TEST(Authoring, AWarpedRouteReloadsWithoutDeclaringTwice) {
  std::ifstream in(std::string(TWD3_SOURCE_DIR) + "/tests/scenarios/three_routes/game/0.txt",
                   std::ios::binary);
  const std::string game((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(game.empty());
  test::GameRun run({}, false);
  run.WriteRaw("0.txt", game);
  run.App().SetWarp("*MOUNTAIN");
  run.App().SetWatch(true);
  ASSERT_TRUE(run.Start());
  run.Advance(1000);
  ASSERT_EQ(run.State(), ExecState::ClickWait) << run.Warnings();
  const std::string climbed = Utf8ToSjis("山に登った。@");
  const size_t at = game.find(climbed);
  ASSERT_NE(at, std::string::npos);
  for (const char* text : {"頂上に着いた。@", "雲の上に出た。@"}) {
    std::string edited = game;
    edited.replace(at, climbed.size(), Utf8ToSjis(text));
    run.WriteRaw("0.txt", edited);
    run.Advance(1000);
    ASSERT_FALSE(run.Closed()) << run.Output() << run.Warnings();
    ASSERT_EQ(run.State(), ExecState::ClickWait) << text << run.Output() << run.Warnings();
    const Variables& v = run.Engine().variables;
    EXPECT_EQ(v.names, (std::vector<std::string>{"LOVE", "ROUTE", "STEPS"})) << text;
    EXPECT_EQ(v.values, (std::vector<int32_t>{3, 3, 2})) << text;
  }
}

}  // namespace
}  // namespace twd3
