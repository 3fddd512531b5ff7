// The record's text: the layout line by line, the "none" placeholders, and a reader that checks
// every field before anything uses it.
#include "save/save_record.h"

#include <gtest/gtest.h>

#include <string>

namespace twd3 {
namespace {

// Keeps one text and one SaveRecord that describe the same game state, and holds FormatSaveRecord
// and ParseSaveRecord against that pair in both directions. The refusal tests mainly spoil a
// single field or line of the valid pair, so the expected fault and line number follow from that
// one change. Positions are judged against the scenario length passed to the parser. A change to
// the layout has to be made in kFixture, FixtureRecord, the sum of line counts and the numbered
// cases together.
constexpr int64_t kScenarioBytes = 5000;

// A record with a caption holding blanks, variables, a sprite, CD music, a background wave, a tint,
// an archive and two open GOSUB levels.
const std::string kFixture =
    "\x82\x6c\x82\x72 \x96\xbe\x92\xa9\n"  // ＭＳ 明朝
    "DEMO GAME  1\n"
    "1\n2\n10\n300\n629\n469\n20\n310\n18\n5\n32\n32\n0\n1\n16777235\n1\n30\n"
    "1234\n"
    "CUR0.BMP\ncursor1.bmp\n"
    "\\0000ff\n"
    "2\nA\n5\nLONGNAME\n-7\n"
    "10\n20\n109\n219\nCHARA.BMP\n"
    "0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n"
    "0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n0\n0\n0\n0\nnone\n"
    "0\n0\n0\n0\nnone\n"
    "1\n1\nnone\n5\n255\n0\n255\nRAIN.WAV\n700\n1\n1\n"
    "5\n2\n2\n0\n1\n255\n200\n100\nDATA.ARC\nnone\n1\n19\n12\n1\n10\n"
    "2\n100\n200\n";

// Must stay equal to kFixture field by field. Sprites 1 to 9 and the MIDI name are left at their
// defaults, which the text shows as zeros and "none".
SaveRecord FixtureRecord() {
  SaveRecord r;
  r.fontFace = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
  r.windowCaption = "DEMO GAME  1";
  r.boldOn = 1;
  r.boldShift = 2;
  r.windowLeft = 10;
  r.windowTop = 300;
  r.windowRight = 629;
  r.windowBottom = 469;
  r.textOriginX = 20;
  r.textOriginY = 310;
  r.textCols = 18;
  r.textRows = 5;
  r.glyphWidth = 32;
  r.glyphHeight = 32;
  r.glyphGapX = 0;
  r.glyphGapY = 1;
  // The same number as 16777235 in the text: 16777216 + 19.
  r.textColour = 0x01000013;
  r.fadeOutOn = 1;
  r.fadeStepMs = 30;
  // Has to lie within 0 to 4999, since the tests parse with a scenario length of 5000.
  r.readPos = 1234;
  r.cursorFiles = {"CUR0.BMP", "cursor1.bmp"};
  r.backgroundName = "\\0000ff";
  // Names and values are paired by index, and the text interleaves them after their count: 2, A,
  // 5, LONGNAME, -7.
  r.varNames = {"A", "LONGNAME"};
  r.varValues = {5, -7};
  r.sprites[0] = {10, 20, 109, 219, "CHARA.BMP"};
  r.mediaMode = 1;
  r.currentMedium = 1;
  r.cdTrack = 5;
  r.transparentRed = 255;
  r.transparentGreen = 0;
  r.transparentBlue = 255;
  r.bgWaveName = "RAIN.WAV";
  r.fontWeight = 700;
  r.shadeOn = 1;
  r.loopMusic = 1;
  r.glyphDelay = 5;
  r.shadeDX = 2;
  r.shadeDY = 2;
  r.shadeColour = 0;
  r.tintFilterOn = 1;
  r.tintRed = 255;
  r.tintGreen = 200;
  r.tintBlue = 100;
  r.archiveFileName = "DATA.ARC";
  // Spelled out because an empty handler name is written as "none" and read back as that word, so
  // leaving it empty would break the round-trip comparison.
  r.archiveDllName = "none";
  r.archiveMode = 1;
  r.highlightColourIndex = 19;
  r.normalColourIndex = 12;
  r.emptySlotColourIndex = 1;
  r.transRange = 10;
  // Written as the depth, 2, followed by one line for each level.
  r.gosubStack = {100, 200};
  return r;
}

std::string Format(const SaveRecord& r) {
  std::string out;
  // A refusal is recorded without ending the test; the caller then gets an empty string, as a
  // refused format leaves its output alone.
  EXPECT_TRUE(FormatSaveRecord(r, out));
  return out;
}

TEST(SaveRecord, WritesTheLayoutLineByLine) {
  EXPECT_EQ(Format(FixtureRecord()), kFixture);
  // 24 + 2V + 50 + 11 + 15 + 1 + D lines.
  EXPECT_EQ(std::count(kFixture.begin(), kFixture.end(), '\n'), 24 + 4 + 50 + 11 + 15 + 1 + 2);
  EXPECT_EQ(ToCrLf("a\n\nb\n"), "a\r\n\r\nb\r\n");
}

TEST(SaveRecord, ReadsBackWhatItWrites) {
  // Both line endings must give the same record, and formatting it again gives LF endings
  // whichever was read.
  for (const std::string& text : {kFixture, ToCrLf(kFixture)}) {
    RecordParse parsed = ParseSaveRecord(text, kScenarioBytes);
    ASSERT_TRUE(parsed.record) << static_cast<int>(parsed.fault) << " line " << parsed.line;
    EXPECT_EQ(*parsed.record, FixtureRecord());
    EXPECT_EQ(Format(*parsed.record), kFixture);
  }
}

TEST(SaveRecord, PlaceholdersAndWhatTheyMeanWhenRead) {
  SaveRecord r = FixtureRecord();
  r.backgroundName.clear();
  r.midiFileName.clear();
  r.bgWaveName.clear();
  r.archiveFileName.clear();
  r.archiveDllName.clear();
  const std::string text = Format(r);
  RecordParse parsed = ParseSaveRecord(text, kScenarioBytes);
  ASSERT_TRUE(parsed.record);
  const SaveRecord& back = *parsed.record;
  // Empty sprite and MIDI names come back empty; the other fields keep the word.
  EXPECT_EQ(back.sprites[1].file, "");
  EXPECT_EQ(back.midiFileName, "");
  EXPECT_EQ(back.backgroundName, "none");
  EXPECT_EQ(back.bgWaveName, "none");
  EXPECT_EQ(back.archiveFileName, "none");
  EXPECT_EQ(back.archiveDllName, "none");
  // Holds although the two records differ: an empty name and the word "none" are written alike, so
  // the text is stable after one round trip.
  EXPECT_EQ(Format(back), text);
}

TEST(SaveRecord, ToleratesWhatOtherWritersMayHaveDone) {
  // Tokens may be spread over lines differently, carry a plus sign, and trailing bytes are ignored.
  std::string text = kFixture;
  text.replace(text.find("1\n2\n10\n"), 7, "+1  2\t10\n");
  text += "trailing words\n";
  RecordParse parsed = ParseSaveRecord(text, kScenarioBytes);
  ASSERT_TRUE(parsed.record);
  EXPECT_EQ(*parsed.record, FixtureRecord());
  // A caption of the full 255 bytes and a face up to the font field's size.
  SaveRecord r = FixtureRecord();
  // The longest lengths accepted; one byte more, 256 and 68, is refused both when writing and when
  // reading.
  r.windowCaption.assign(255, 'c');
  r.fontFace.assign(67, 'f');
  parsed = ParseSaveRecord(Format(r), kScenarioBytes);
  ASSERT_TRUE(parsed.record);
  EXPECT_EQ(*parsed.record, r);
}

TEST(SaveRecord, RefusesNamesThatWouldNotReadBack) {
  struct Case {
    const char* what;
    void (*change)(SaveRecord&);
  };
  // Each case spoils one field of a valid record. Names read as tokens would end at a blank, while
  // the face and caption may hold blanks but no line end. An empty cursor name is refused, where
  // other empty names become "none".
  const Case cases[] = {
      {"blank in a sprite", [](SaveRecord& r) { r.sprites[3].file = "A B.BMP"; }},
      {"tab in the background", [](SaveRecord& r) { r.backgroundName = "A\tB"; }},
      {"CR in a wave", [](SaveRecord& r) { r.bgWaveName = "A\rB"; }},
      {"blank in the MIDI file", [](SaveRecord& r) { r.midiFileName = "A B.MID"; }},
      {"blank in the archive", [](SaveRecord& r) { r.archiveFileName = "A B"; }},
      {"blank in the archive handler", [](SaveRecord& r) { r.archiveDllName = "A B"; }},
      {"blank in a cursor", [](SaveRecord& r) { r.cursorFiles[1] = "A B"; }},
      {"empty cursor", [](SaveRecord& r) { r.cursorFiles[0].clear(); }},
      {"LF in the caption", [](SaveRecord& r) { r.windowCaption = "A\nB"; }},
      {"NUL in the face", [](SaveRecord& r) { r.fontFace = std::string("A\0B", 3); }},
      {"long face", [](SaveRecord& r) { r.fontFace.assign(68, 'f'); }},
      {"long caption", [](SaveRecord& r) { r.windowCaption.assign(256, 'c'); }},
      {"long sprite", [](SaveRecord& r) { r.sprites[0].file.assign(256, 's'); }},
      {"long variable", [](SaveRecord& r) { r.varNames[0].assign(256, 'v'); }},
  };
  for (const Case& c : cases) {
    SaveRecord r = FixtureRecord();
    c.change(r);
    // Stands for text the caller already had, to show that a refusal neither clears nor partly
    // overwrites it.
    std::string out = "previous";
    EXPECT_FALSE(FormatSaveRecord(r, out)) << c.what;
    EXPECT_EQ(out, "previous") << c.what;
  }
}

// Replaces the n-th line (from 1) of the fixture.
std::string WithLine(int n, const std::string& line) {
  std::string text = kFixture;
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
  return text.replace(start, text.find('\n', start) - start, line);
}

TEST(SaveRecord, RefusesMalformedRecords) {
  const std::string longName(256, 'N');
  struct Case {
    std::string text;
    RecordFault fault;
    int line;
  };
  const Case cases[] = {
      {"", RecordFault::kCutShort, 1},
      {std::string(300, '\xff'), RecordFault::kCutShort, 1},
      {WithLine(1, std::string(68, 'F')), RecordFault::kLineTooLong, 1},
      {WithLine(2, std::string(256, 'C')), RecordFault::kLineTooLong, 2},
      {WithLine(4, "two"), RecordFault::kNotANumber, 4},
      {WithLine(4, "12abc"), RecordFault::kNotANumber, 4},
      {WithLine(4, "2147483648"), RecordFault::kNotANumber, 4},
      {WithLine(4, "+-2"), RecordFault::kNotANumber, 4},
      {WithLine(20, "5000"), RecordFault::kPositionOutside, 20},
      {WithLine(20, "-1"), RecordFault::kPositionOutside, 20},
      {WithLine(21, std::string(512, 'c')), RecordFault::kNameTooLong, 21},
      {WithLine(23, longName), RecordFault::kNameTooLong, 23},
      {WithLine(24, "1001"), RecordFault::kTooManyVariables, 24},
      {WithLine(24, "-1"), RecordFault::kTooManyVariables, 24},
      {WithLine(24, "99999999999"), RecordFault::kNotANumber, 24},
      {WithLine(25, longName), RecordFault::kNameTooLong, 25},
      {WithLine(33, "A B.BMP"), RecordFault::kNotANumber, 33},  // the blank shifts every field
      {WithLine(81, longName), RecordFault::kNameTooLong, 81},  // MIDI file
      {WithLine(105, "101"), RecordFault::kStackTooDeep, 105},
      {WithLine(105, "3"), RecordFault::kCutShort, 108},
      {WithLine(107, "99999"), RecordFault::kPositionOutside, 107},
      {kFixture.substr(0, kFixture.size() - 1), RecordFault::kCutShort, 107},
      {kFixture + std::string(1, '\0'), RecordFault::kNotText, 0},
      {std::string(RecordLimits::kFileBytes + 1, ' '), RecordFault::kNotText, 0},
  };
  for (const Case& c : cases) {
    RecordParse parsed = ParseSaveRecord(c.text, kScenarioBytes);
    EXPECT_FALSE(parsed.record) << c.text.substr(0, 80);
    EXPECT_EQ(parsed.fault, c.fault) << c.text.substr(0, 80);
    // The line matters as much as the fault: it shows that reading stopped at the spoiled field
    // and not at a later one.
    EXPECT_EQ(parsed.line, c.line) << c.text.substr(0, 80);
  }
}

TEST(SaveRecord, ACutRecordNeverLoadsAsSomethingElse) {
  // CRLF endings matter here: without its last LF the text still ends in CR, which closes the
  // final number. The LF fixture cut by one byte is refused.
  const std::string full = ToCrLf(kFixture);
  for (size_t n = 0; n < full.size(); ++n) {
    RecordParse parsed = ParseSaveRecord(full.substr(0, n), kScenarioBytes);
    // Only the final LF may go missing: a number cut at its end is still a number.
    if (n == full.size() - 1) {
      ASSERT_TRUE(parsed.record) << n;
      EXPECT_EQ(*parsed.record, FixtureRecord());
    } else {
      // The risky cuts fall inside the last number: "20" left of "200" is itself a valid position,
      // so only the missing blank after it tells that the record was cut.
      EXPECT_FALSE(parsed.record) << "cut at " << n;
    }
  }
}

}  // namespace
}  // namespace twd3
