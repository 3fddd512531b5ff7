#include "formats/iso9660_fs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/disc_game_folder.h"
#include "formats/plain_image.h"
#include "unit/formats/disc_fixtures.h"

namespace twd3 {
namespace {

using namespace disc_test;

std::unique_ptr<DiscImage> Plain(const std::vector<uint8_t>& iso) {
  std::string error;
  std::unique_ptr<DiscImage> disc = ReadPlainImage({"test.iso", MemoryImageFile(iso)}, error);
  EXPECT_TRUE(disc) << error;
  return disc;
}

std::vector<std::string> Paths(IsoFileSystem& fs) {
  std::vector<std::string> paths;
  std::string error;
  EXPECT_TRUE(fs.Walk(
      [&](std::string_view path, const IsoEntry& e) {
        paths.push_back(std::string(path) + (e.directory ? "/" : ""));
        return true;
      },
      error))
      << error;
  std::sort(paths.begin(), paths.end());
  return paths;
}

// 日本語.txt in UTF-8 and in code page 932.
const std::string kJapaneseUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";
const std::string kJapaneseSjis = "\x93\xFA\x96\x7B\x8C\xEA.txt";

TEST(Iso9660, NamesOfEachKindOfFileSystem) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"Game/0.txt", Bytes("scenario")},
      {"Game/Long Picture Name.bmp", Bytes("picture")},
      {"Game/noext", Bytes("x")},
      {kJapaneseUtf8, Bytes("nihongo")},
  };
  const struct {
    const char* options;
    IsoNames names;
    std::vector<std::string> paths;
  } cases[] = {
      {"",
       IsoNames::kIso9660,
       {"GAME/", "GAME/0.TXT", "GAME/LONG_PIC.BMP", "GAME/NOEXT", "________.TXT"}},
      {"-J",
       IsoNames::kJoliet,
       {"Game/", "Game/0.txt", "Game/Long Picture Name.bmp", "Game/noext", kJapaneseSjis}},
      {"-R",
       IsoNames::kRockRidge,
       {"Game/", "Game/0.txt", "Game/Long Picture Name.bmp", "Game/noext", kJapaneseSjis}},
      {"-J -R",
       IsoNames::kRockRidge,
       {"Game/", "Game/0.txt", "Game/Long Picture Name.bmp", "Game/noext", kJapaneseSjis}},
      // CD-ROM XA attributes before the Rock Ridge entries of every record.
      {"-R -XA",
       IsoNames::kRockRidge,
       {"Game/", "Game/0.txt", "Game/Long Picture Name.bmp", "Game/noext", kJapaneseSjis}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::string log;
    const std::vector<uint8_t> iso = MakeIso(files, c.options, &log);
    ASSERT_FALSE(iso.empty()) << log;
    std::unique_ptr<DiscImage> disc = Plain(iso);
    std::string error;
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
    ASSERT_TRUE(fs) << error;
    EXPECT_EQ(fs->Names(), c.names);
    std::vector<std::string> want = c.paths;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Paths(*fs), want);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs->ReadFile("game\\0.txt", bytes, error)) << error;
    EXPECT_EQ(bytes, Bytes("scenario"));
    if (c.names != IsoNames::kIso9660) {
      ASSERT_TRUE(fs->ReadFile("GAME/LONG PICTURE NAME.BMP", bytes, error)) << error;
      EXPECT_EQ(bytes, Bytes("picture"));
      // Letters in any case, but the second byte of a Shift_JIS character as it is.
      ASSERT_TRUE(fs->ReadFile("\x93\xFA\x96\x7B\x8C\xEA.TXT", bytes, error)) << error;
      EXPECT_EQ(bytes, Bytes("nihongo"));
    }
    EXPECT_FALSE(fs->Find("Game/../Game/0.txt", error));
    EXPECT_FALSE(fs->Find("Game/0.txt/more", error));
    EXPECT_FALSE(fs->ReadFile("Game", bytes, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(fs->ReadFile("Game/none.txt", bytes, error));
    EXPECT_EQ(error, "Game/none.txt: no such file");
  }
}

TEST(Iso9660, TheGameFolderIsTheRootOrOneFolderBelowIt) {
  const struct {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::optional<std::string> folder;
    const char* error;
  } cases[] = {
      {{{"0.TXT", {}}, {"Other/0.txt", {}}}, "", ""},
      {{{"DATA/GAME/0.txt", {}}, {"Setup/setup.exe", {}}, {"Game/0.scp", {}}}, "Game", ""},
      {{{"One/0.txt", {}}, {"Two/0.SCP", {}}, {"Three/1.txt", {}}},
       std::nullopt,
       "several folders on the disc hold a game (0.txt or 0.scp): One, Two"},
      {{{"Deep/Deeper/0.txt", {}}, {"0.txt/", {}}},
       std::nullopt,
       "no folder on the disc holds a game"},
  };
  for (const auto& c : cases) {
    std::string log;
    const std::vector<uint8_t> iso = MakeIso(c.files, "-R", &log);
    ASSERT_FALSE(iso.empty()) << log;
    std::unique_ptr<DiscImage> disc = Plain(iso);
    std::string error;
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
    ASSERT_TRUE(fs) << error;
    std::optional<std::string> folder = FindDiscGameFolder(*fs, error);
    EXPECT_EQ(folder, c.folder);
    if (!c.folder) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// Hand-made volumes: the root directory at sector 20, more at 21 onwards.
class DamagedIso : public testing::Test {
 protected:
  DamagedIso() : iso_(40) { iso_.Volume(20, 2048); }

  std::unique_ptr<IsoFileSystem> Mount(const IsoLimits& limits = {}) {
    disc_ = Plain(iso_.Bytes());
    std::string error;
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc_, error, limits);
    EXPECT_TRUE(fs) << error;
    return fs;
  }

  TinyIso iso_;
  std::unique_ptr<DiscImage> disc_;
};

TEST_F(DamagedIso, ADamagedRecordIsAnError) {
  size_t at = iso_.Dots(20, 2048, 20);
  at = iso_.Record(20, at, 30, 5, 0, "GOOD.TXT;1");
  iso_.Sector(20)[at] = 20;  // shorter than any record
  std::unique_ptr<IsoFileSystem> fs = Mount();
  std::string error;
  EXPECT_FALSE(fs->Find("GOOD.TXT", error));
  EXPECT_NE(error.find("the directory at sector 20 is damaged (a record of 20 bytes"),
            std::string::npos)
      << error;
  // Records up to the end of the sector, the last running past it.
  size_t last = at;
  for (int i = 0; at < 1850; ++i) {
    last = at;
    at = iso_.Record(20, at, 30, 5, 0, "FILE" + std::to_string(i) + ".TXT;1");
  }
  iso_.Sector(20)[last] = 250;
  fs = Mount();
  std::vector<IsoEntry> entries;
  EXPECT_FALSE(fs->List("", entries, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST_F(DamagedIso, DirectoriesThatLoopEndTheWalk) {
  size_t at = iso_.Dots(20, 2048, 20);
  at = iso_.Record(20, at, 20, 2048, 2, "LOOP");
  std::unique_ptr<IsoFileSystem> fs = Mount();
  std::string error;
  std::vector<IsoEntry> entries;
  EXPECT_FALSE(fs->Walk([](std::string_view, const IsoEntry&) { return true; }, error));
  EXPECT_NE(error.find("LOOP leads back to a folder met before"), std::string::npos) << error;
  // A path through the loop ends with its last part.
  EXPECT_FALSE(fs->Find("LOOP/LOOP/LOOP/LOOP/NONE.TXT", error));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(fs->Find("loop\\loop\\loop", error));
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "LOOP/";
  EXPECT_FALSE(fs->Find(deep, error));  // deeper than any real disc
}

TEST_F(DamagedIso, RockRidgeLinksAndContinuationsThatLoop) {
  // The root: Rock Ridge; "A" a directory moved to sector 21 whose "B" leads back to the root;
  // "C" a continuation area that continues itself; "D" a name in a continuation area.
  size_t at = iso_.Dots(20, 2048, 20, SuspSp());
  at = iso_.Record(20, at, 0, 0, 0, "A", SuspNm("a") + SuspCl(21));
  at = iso_.Record(20, at, 30, 3, 0, "C", SuspCe(22, 0, 28));
  at = iso_.Record(20, at, 30, 3, 0, "D", SuspCe(23, 100, 5 + 10));
  const std::vector<uint8_t> again = SuspCe(22, 0, 28);
  std::copy(again.begin(), again.end(), iso_.Sector(22));
  const std::vector<uint8_t> name = SuspNm("long dname");
  std::copy(name.begin(), name.end(), iso_.Sector(23) + 100);
  iso_.Record(21, iso_.Dots(21, 2048, 20), 0, 0, 0, "B", SuspNm("b") + SuspCl(20));
  std::unique_ptr<IsoFileSystem> fs = Mount();
  EXPECT_EQ(fs->Names(), IsoNames::kRockRidge);
  std::string error;
  std::vector<IsoEntry> root;
  ASSERT_TRUE(fs->List("", root, error)) << error;
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(root[0].name, "a");
  EXPECT_TRUE(root[0].directory);
  EXPECT_EQ(root[1].name, "C");
  EXPECT_EQ(root[2].name, "long dname");
  std::optional<IsoEntry> b = fs->Find("A/B", error);
  ASSERT_TRUE(b) << error;
  EXPECT_TRUE(b->directory);
  EXPECT_FALSE(fs->Walk([](std::string_view, const IsoEntry&) { return true; }, error));
  EXPECT_NE(error.find("a/b leads back"), std::string::npos) << error;
  // Continuation areas in more sectors than a directory may use.
  IsoLimits limits;
  limits.maxContinuationReads = 1;
  fs = Mount(limits);
  EXPECT_FALSE(fs->List("", root, error));
  EXPECT_NE(error.find("more than 1 Rock Ridge continuation areas in one directory"),
            std::string::npos)
      << error;
  // A continuation area running past its sector.
  iso_.Record(20, at, 30, 3, 0, "E", SuspCe(23, 2040, 20));
  fs = Mount();
  EXPECT_FALSE(fs->List("", root, error));
  EXPECT_NE(error.find("continuation area runs past its sector 23"), std::string::npos) << error;
}

TEST_F(DamagedIso, ExtentsPastTheEnd) {
  size_t at = iso_.Dots(20, 2048, 20);
  at = iso_.Record(20, at, 5000, 100, 0, "FAR.DAT");
  at = iso_.Record(20, at, 39, 4096, 0, "HALF.DAT");
  at = iso_.Record(20, at, 5000, 2048, 2, "FARDIR");
  at = iso_.Record(20, at, 21, 0xfffffff0u, 2, "HUGEDIR");
  iso_.Record(20, at, 0xffffffffu, 10, 0, "WRAP.DAT");
  std::unique_ptr<IsoFileSystem> fs = Mount();
  std::string error;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(fs->ReadFile("FAR.DAT", bytes, error));
  EXPECT_NE(error.find("the data of FAR.DAT (from sector 5000, 100 bytes) lies past the end"),
            std::string::npos)
      << error;
  EXPECT_FALSE(fs->ReadFile("HALF.DAT", bytes, error));
  EXPECT_NE(error.find("lies past the end of the data track"), std::string::npos) << error;
  EXPECT_FALSE(fs->ReadFile("WRAP.DAT", bytes, error));
  std::vector<IsoEntry> entries;
  EXPECT_FALSE(fs->List("FARDIR", entries, error));
  EXPECT_NE(error.find("the directory at sector 5000 lies past the end"), std::string::npos)
      << error;
  EXPECT_FALSE(fs->List("HUGEDIR", entries, error));
  EXPECT_NE(error.find("claims 4294967280 bytes"), std::string::npos) << error;
}

// ISO 9660 level 3 keeps a file of 4 GiB or more in several extents, one record each, all but
// the last marked "more follow".
TEST_F(DamagedIso, AFileInSeveralExtentsIsReadWhole) {
  std::vector<uint8_t> whole(4096 + 100);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<uint8_t>(i * 13 + 1);
  std::copy(whole.begin(), whole.begin() + 4096, iso_.Sector(30));
  std::copy(whole.begin() + 4096, whole.end(), iso_.Sector(25));
  std::copy_n("after", 5, iso_.Sector(33));
  size_t at = iso_.Dots(20, 2048, 20);
  at = iso_.Record(20, at, 30, 4096, 0x80, "BIG.DAT;1");
  at = iso_.Record(20, at, 25, 100, 0, "BIG.DAT;1");
  at = iso_.Record(20, at, 33, 5, 0, "AFTER.TXT;1");
  const size_t woven = at;
  iso_.Record(20, at, 33, 5, 0, "WOVEN.DAT;1");
  iso_.Sector(20)[woven + 26] = 1;  // file units of one sector, gaps of one
  iso_.Sector(20)[woven + 27] = 1;
  std::unique_ptr<IsoFileSystem> fs = Mount();
  std::string error;
  std::vector<IsoEntry> entries;
  ASSERT_TRUE(fs->List("", entries, error)) << error;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].size, whole.size());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs->ReadFile("big.dat", bytes, error)) << error;
  EXPECT_EQ(bytes, whole);
  std::optional<IsoEntry> big = fs->Find("BIG.DAT", error);
  ASSERT_TRUE(big);
  std::vector<uint8_t> across(150);
  ASSERT_TRUE(fs->Read(*big, 4000, across, error)) << error;
  EXPECT_TRUE(std::equal(across.begin(), across.end(), whole.begin() + 4000));
  ASSERT_TRUE(fs->ReadFile("AFTER.TXT", bytes, error)) << error;
  EXPECT_EQ(bytes, Bytes("after"));
  EXPECT_FALSE(fs->ReadFile("WOVEN.DAT", bytes, error));
  EXPECT_EQ(error, "WOVEN.DAT is interleaved (its sectors alternate with gaps), which is not read");
  IsoLimits limits;
  limits.maxExtentsPerFile = 1;
  fs = Mount(limits);
  EXPECT_FALSE(fs->List("", entries, error));
  EXPECT_NE(error.find("BIG.DAT in the directory at sector 20 is kept in more than 1 extents"),
            std::string::npos)
      << error;
}

TEST_F(DamagedIso, VolumesThatCannotBeMounted) {
  std::string error;
  TinyIso blank(40);
  std::unique_ptr<DiscImage> disc = Plain(blank.Bytes());
  EXPECT_FALSE(IsoFileSystem::Mount(*disc, error));
  EXPECT_NE(error.find("test.iso, track 1: no ISO 9660 file system"), std::string::npos) << error;
  iso_.Sector(16)[128] = 0;  // 512-byte blocks
  iso_.Sector(16)[129] = 2;
  disc = Plain(iso_.Bytes());
  EXPECT_FALSE(IsoFileSystem::Mount(*disc, error));
  EXPECT_NE(error.find("logical blocks of 512 bytes"), std::string::npos) << error;
  iso_.Sector(16)[128] = 0;
  iso_.Sector(16)[129] = 8;
  disc = Plain(iso_.Bytes());
  EXPECT_FALSE(IsoFileSystem::Mount(*disc, error));  // no "." record at the root's sector
  EXPECT_NE(error.find("the root directory (sector 20) is damaged"), std::string::npos) << error;
  disc = Plain(std::vector<uint8_t>(2048 * 10));
  EXPECT_FALSE(IsoFileSystem::Mount(*disc, error));
  EXPECT_NE(error.find("no ISO 9660 file system"), std::string::npos) << error;
}

TEST_F(DamagedIso, WalksAreBoundedInDepthAndCount) {
  // Folders nested at sectors 20, 21, 22 …
  for (uint32_t lba = 20; lba < 30; ++lba) {
    const size_t at = iso_.Dots(lba, 2048, lba == 20 ? 20 : lba - 1);
    iso_.Record(lba, at, lba + 1, 2048, 2, "SUB");
  }
  iso_.Dots(30, 2048, 29);
  IsoLimits limits;
  limits.maxDepth = 5;
  std::unique_ptr<IsoFileSystem> fs = Mount(limits);
  std::string error;
  EXPECT_FALSE(fs->Walk([](std::string_view, const IsoEntry&) { return true; }, error));
  EXPECT_NE(error.find("SUB/SUB/SUB/SUB/SUB lies deeper than 5 folders"), std::string::npos)
      << error;
  limits.maxDepth = 32;
  limits.maxWalkEntries = 7;
  fs = Mount(limits);
  EXPECT_FALSE(fs->Walk([](std::string_view, const IsoEntry&) { return true; }, error));
  EXPECT_NE(error.find("more than 7 files and folders"), std::string::npos) << error;
  limits.maxWalkEntries = 1000;
  limits.maxWalkBytes = 5 * 2048;
  fs = Mount(limits);
  EXPECT_FALSE(fs->Walk([](std::string_view, const IsoEntry&) { return true; }, error));
  EXPECT_NE(error.find("more than 10240 bytes of directories"), std::string::npos) << error;
}

TEST(Iso9660, NamesMatchInAnyCaseButNotInsideTwoByteCharacters) {
  const struct {
    const char* onDisc;
    const char* wanted;
    bool matches;
  } cases[] = {
      {"Bg01.Bmp", "BG01.BMP", true},
      {"bg01.bmp", "bg01.bm", false},
      {"\x83\x61.bmp", "\x83\x61.BMP", true},
      {"\x83\x61.bmp", "\x83\x41.bmp", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoNameMatches(c.onDisc, c.wanted), c.matches) << c.onDisc;
}

// A full-voice game's folder of voices: thousands of Rock Ridge names, a directory of more than
// a megabyte, each name found; a bound on directories is named when a directory passes it.
TEST(Iso9660, AFolderOfThousandsOfNamesIsRead) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"Game/0.txt", {}}};
  constexpr int kVoices = 7700;
  for (int i = 0; i < kVoices; ++i) {
    files.push_back(
        {"Game/voice/Voice_Character_" + std::to_string(i) + ".ogg", Bytes(std::to_string(i))});
  }
  std::string log;
  const std::vector<uint8_t> iso = MakeIso(files, "-R", &log);
  ASSERT_FALSE(iso.empty()) << log;
  std::unique_ptr<DiscImage> disc = Plain(iso);
  std::string error;
  std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error);
  ASSERT_TRUE(fs) << error;
  std::optional<IsoEntry> voice = fs->Find("game/VOICE", error);
  ASSERT_TRUE(voice) << error;
  EXPECT_GT(voice->size, uint64_t{1} << 20);
  std::vector<IsoEntry> entries;
  ASSERT_TRUE(fs->List(*voice, entries, error)) << error;
  EXPECT_EQ(entries.size(), size_t{kVoices});
  for (int i = 0; i < kVoices; ++i) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(
        fs->ReadFile("Game\\voice\\voice_character_" + std::to_string(i) + ".OGG", bytes, error))
        << error;
    ASSERT_EQ(bytes, Bytes(std::to_string(i)));
  }
  EXPECT_FALSE(fs->Find("Game/voice/Voice_Character_.ogg", error));
  EXPECT_EQ(error, "");
  IsoLimits limits;
  limits.maxDirectoryBytes = 1 << 20;
  fs = IsoFileSystem::Mount(*disc, error, limits);
  ASSERT_TRUE(fs) << error;
  EXPECT_FALSE(fs->List("Game/voice", entries, error));
  EXPECT_NE(error.find(" bytes, more than the 1048576 bytes of directories a CD can hold"),
            std::string::npos)
      << error;
}

// A folder of two thousand files, listed and looked into with the cache kept small.
TEST(Iso9660, TheDirectoryCacheStaysWithinItsBudget) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 2000; ++i) files.push_back({"many/file" + std::to_string(i) + ".txt", {}});
  files.push_back({"many/last.txt", Bytes("last")});
  std::string log;
  const std::vector<uint8_t> iso = MakeIso(files, "-J -R", &log);
  ASSERT_FALSE(iso.empty()) << log;
  std::unique_ptr<DiscImage> disc = Plain(iso);
  for (size_t budget : {size_t{1} << 20, size_t{4096}}) {
    IsoLimits limits;
    limits.cacheBytes = budget;
    std::string error;
    std::unique_ptr<IsoFileSystem> fs = IsoFileSystem::Mount(*disc, error, limits);
    ASSERT_TRUE(fs) << error;
    std::vector<IsoEntry> entries;
    ASSERT_TRUE(fs->List("MANY", entries, error)) << error;
    EXPECT_EQ(entries.size(), 2001u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs->ReadFile("many/LAST.TXT", bytes, error)) << error;
    EXPECT_EQ(bytes, Bytes("last"));
    EXPECT_LE(fs->CacheBytes(), budget);
    EXPECT_GT(fs->CacheBytes(), 0u);
  }
}

}  // namespace
}  // namespace twd3
