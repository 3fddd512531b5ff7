// Makes the seeds of the disc fuzzers (cue_sheet, clone_cd, alcohol_mds, nero_image, iso9660),
// all of our own: twd3-make-disc-seeds CORPUS_FOLDER (fuzz/corpus). The sheets fit the fuzzers'
// files of 60 sectors; the file systems start at sector 16, as the iso9660 fuzzer expects.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "unit/formats/disc_fixtures.h"

using namespace twd3::disc_test;

namespace {

std::vector<uint8_t> FromSector16(const std::vector<uint8_t>& iso) {
  // Trailing empty sectors tell the fuzzer nothing.
  size_t end = iso.size();
  while (end > 17 * 2048 && std::all_of(iso.begin() + (end - 2048), iso.begin() + end,
                                        [](uint8_t b) { return b == 0; }))
    end -= 2048;
  return {iso.begin() + 16 * 2048, iso.begin() + end};
}

std::string Ccd(int leadOut, const std::vector<std::pair<int, int>>& tracks, int index0) {
  std::string s = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=" + std::to_string(tracks.size() + 1) +
                  "\nSessions=1\nDataTracksScrambled=0\n";
  int entry = 0;
  const auto add = [&](int point, int control, int plba) {
    s += "[Entry " + std::to_string(entry++) + "]\nSession=1\nPoint=0x" + (point < 16 ? "0" : "") +
         [&] {
           char hex[4];
           std::snprintf(hex, sizeof hex, "%x", point);
           return std::string(hex);
         }() +
         "\nADR=0x01\nControl=0x0" + std::to_string(control) + "\nPLBA=" + std::to_string(plba) +
         "\n";
  };
  add(0xa2, 0, leadOut);
  for (size_t i = 0; i < tracks.size(); ++i)
    add(static_cast<int>(i + 1), tracks[i].first ? 4 : 0, tracks[i].second);
  for (size_t i = 0; i < tracks.size(); ++i) {
    s += "[TRACK " + std::to_string(i + 1) + "]\nMODE=" + (tracks[i].first ? "1" : "0") + "\n";
    if (i + 1 == tracks.size() && index0 >= 0) s += "INDEX 0=" + std::to_string(index0) + "\n";
    s += "INDEX 1=" + std::to_string(tracks[i].second) + "\n";
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: twd3-make-disc-seeds CORPUS_FOLDER\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const auto put = [&](const std::string& target, const std::string& name, const auto& bytes) {
    WriteFile(corpus / target / name, bytes);
  };

  put("cue_sheet", "one_bin.cue",
      "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    PREGAP 00:00:10\n    INDEX 01 00:00:20\n"
      "  TRACK 03 AUDIO\n    INDEX 00 00:00:40\n    INDEX 01 00:00:45\n    POSTGAP 00:00:05\n");
  put("cue_sheet", "files.cue",
      "REM several files\r\nFILE data.iso BINARY\r\nTRACK 1 MODE1/2048\r\nINDEX 1 00:00:00\r\n"
      "FILE \"02.wav\" WAVE\r\nTRACK 2 AUDIO\r\nINDEX 0 00:00:00\r\nINDEX 1 00:00:02\r\n"
      "FILE \"03.mp3\" MP3\r\nTRACK 3 AUDIO\r\nINDEX 01 00:00:00\r\n"
      "FILE \"04.raw\" MOTOROLA\r\nTRACK 04 AUDIO\r\nINDEX 01 00:00:00\r\n");
  put("cue_sheet", "run_on.cue",
      "FILE \"01.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
      "  INDEX 00 00:00:50\nFILE \"02.bin\" BINARY\n  INDEX 01 00:00:00\n"
      "FILE \"missing.bin\" BINARY\n TRACK 03 MODE2/2352\n  INDEX 01 00:00:00\n");
  put("cue_sheet", "modes.cue",
      "FILE a.bin BINARY\nTRACK 01 MODE2/2336\nINDEX 01 00:00:00\nTRACK 02 CDG\n"
      "INDEX 01 00:00:10\nTRACK 03 MODE2/2324\nINDEX 01 00:00:20\nTRACK 04 CDI/2352\n"
      "INDEX 01 00:00:30\n");

  put("clone_cd", "mixed.ccd", Ccd(60, {{true, 0}, {false, 20}, {false, 40}}, 35));
  put("clone_cd", "data.ccd", Ccd(60, {{true, 0}}, -1));

  put("alcohol_mds", "mixed.mds",
      Mds({{1, 0xaa, 2352, 0, 0, 150, 20},
           {2, 0xa9, 2352, 20, 20 * 2352, 0, 20},
           {3, 0xa9, 2352, 40, 40 * 2352, 0, 20}},
          60));
  put("alcohol_mds", "cooked.mds", Mds({{1, 0xaa, 2048, 0, 0, 150, 60}}, 60, "game.mdf", true));
  put("alcohol_mds", "subchannels.mds", Mds({{1, 0xec, 2448, 0, 0, 150, 50, 8}}, 50, "*.mdf"));

  // Nero chunk chains over the fuzzer's 60 raw sectors: disc-at-once with 64-bit offsets (the
  // first byte even), track-at-once with 32-bit ones (odd).
  const auto be = [](std::vector<uint8_t>& to, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> daox = Bytes("DAOX");
  be(daox, 22 + 2 * 42, 4);
  daox.resize(daox.size() + 20);
  daox.push_back(1);
  daox.push_back(2);
  for (const auto& [mode, from, start, end] :
       {std::array<uint64_t, 4>{5, 0, 4 * 2352, 30 * 2352}, {7, 30 * 2352, 32 * 2352, 60 * 2352}}) {
    daox.resize(daox.size() + 12, '0');
    be(daox, 2352, 2);
    be(daox, mode, 2);
    be(daox, 0, 2);
    for (uint64_t at : {from, start, end}) be(daox, at, 8);
  }
  put("nero_image", "dao", daox + Bytes("END!") + std::vector<uint8_t>(4));
  std::vector<uint8_t> etnf = Bytes("ETNF");
  be(etnf, 40, 4);
  for (const uint64_t v : {0, 20 * 2352, 5, 0, 0, 20 * 2352, 40 * 2352, 7, 22, 0}) be(etnf, v, 4);
  // An odd first byte picks the version 1 footer: a one-byte chunk of no meaning leads.
  put("nero_image", "tao",
      Bytes("SINF") + std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 2} + etnf + Bytes("END!") +
          std::vector<uint8_t>(4));

  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"Game/0.txt", Bytes("*START\r\n")},
      {"Game/bg/Bg01.bmp", Bytes("BM picture")},
      {"Other/0.scp", Bytes("scrambled")},
      {"readme.txt", Bytes("read me")},
  };
  for (const char* options : {"-J -R -no-pad", "-J -no-pad", "-no-pad", "-R -XA -no-pad"}) {
    std::string log;
    const std::vector<uint8_t> iso = MakeIso(files, options, &log);
    if (iso.empty()) {
      std::fprintf(stderr, "%s\n", log.c_str());
      return 1;
    }
    std::string name = std::string("genisoimage") + options;
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    put("iso9660", name, FromSector16(iso));
  }
  // Rock Ridge by hand: a moved directory, a continuation area, a link back to the root.
  TinyIso rr(24);
  rr.Volume(20, 2048);
  size_t at = rr.Dots(20, 2048, 20, SuspSp());
  at = rr.Record(20, at, 0, 0, 0, "A", SuspNm("moved") + SuspCl(21));
  at = rr.Record(20, at, 23, 5, 0, "B.TXT;1", SuspCe(22, 0, 15));
  rr.Record(20, at, 23, 5, 0, "0.TXT;1", SuspNm("0.txt"));
  const std::vector<uint8_t> name = SuspNm("continued");
  std::copy(name.begin(), name.end(), rr.Sector(22));
  rr.Record(21, rr.Dots(21, 2048, 20), 0, 0, 0, "BACK", SuspCl(20));
  std::copy_n("hello", 5, rr.Sector(23));
  put("iso9660", "rock_ridge_by_hand", FromSector16(rr.Bytes()));
  // A file in three extents, then an interleaved one.
  TinyIso extents(26);
  extents.Volume(20, 2048);
  at = extents.Dots(20, 2048, 20);
  at = extents.Record(20, at, 21, 2048, 0x80, "BIG.DAT;1");
  at = extents.Record(20, at, 23, 2048, 0x80, "BIG.DAT;1");
  at = extents.Record(20, at, 22, 700, 0, "BIG.DAT;1");
  const size_t woven = at;
  at = extents.Record(20, at, 24, 3000, 0, "WOVEN.DAT;1");
  extents.Sector(20)[woven + 26] = 1;
  extents.Sector(20)[woven + 27] = 1;
  extents.Record(20, at, 25, 5, 0, "0.TXT;1");
  for (uint32_t lba = 21; lba < 26; ++lba) std::fill_n(extents.Sector(lba), 2048, uint8_t(lba));
  put("iso9660", "extents_by_hand", FromSector16(extents.Bytes()));
  return 0;
}
