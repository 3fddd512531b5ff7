#include "formats/archive.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_pictures.h"

namespace twd3 {
namespace {

using testing::ArchiveKind;
using testing::MakeArchive;

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

const testing::ArchiveFiles kFiles = {
    {"BG01.bmp", Bytes("first picture")},
    {"data/", {}},
    {"data/Sub.PNG", Bytes("second picture")},
    {"other/Sub.PNG", Bytes("a picture of the same name")},
    {"empty.gif", {}},
};

struct Lookup {
  const char* name;
  ArchiveStatus status;
  const char* content;
};

const Lookup kLookups[] = {
    {"BG01.BMP", ArchiveStatus::kExtracted, "first picture"},
    {"bg01.bmp", ArchiveStatus::kExtracted, "first picture"},
    {"DATA\\SUB.PNG", ArchiveStatus::kExtracted, "second picture"},
    {"data/sub.png", ArchiveStatus::kExtracted, "second picture"},
    {".\\OTHER\\SUB.PNG", ArchiveStatus::kExtracted, "a picture of the same name"},
    {"SUB.PNG", ArchiveStatus::kExtracted, "second picture"},  // no folder: the first by name
    {"EMPTY.GIF", ArchiveStatus::kExtracted, ""},
    {"DATA", ArchiveStatus::kNoSuchEntry, ""},  // folders are not pictures
    {"ATA\\SUB.PNG", ArchiveStatus::kNoSuchEntry, ""},
    {"BG01.BM", ArchiveStatus::kNoSuchEntry, ""},
    {"", ArchiveStatus::kNoSuchEntry, ""},
};

TEST(Archive, EntriesAreFoundWithoutRegardToCaseInEveryFormat) {
  const std::pair<const char*, ArchiveKind> kinds[] = {{"zip", ArchiveKind::kZip},
                                                       {"7z", ArchiveKind::kSevenZip},
                                                       {"tar", ArchiveKind::kTar},
                                                       {"tar.gz", ArchiveKind::kTarGz},
                                                       {"tar.bz2", ArchiveKind::kTarBz2}};
  for (const auto& [format, kind] : kinds) {
    const std::vector<uint8_t> archive = MakeArchive(kind, kFiles);
    for (const Lookup& l : kLookups) {
      ArchiveEntry entry = ExtractArchiveEntry(archive, l.name);
      EXPECT_EQ(entry.status, l.status) << format << ": " << l.name;
      if (l.status == ArchiveStatus::kExtracted) {
        EXPECT_EQ(std::string(entry.bytes.begin(), entry.bytes.end()), l.content)
            << format << ": " << l.name;
      }
    }
  }
}

TEST(Archive, LhaWithCompressedEntries) {
  std::ifstream in(TWD3_SOURCE_DIR "/tests/fixtures/graphics/pictures.lzh", std::ios::binary);
  const std::vector<uint8_t> lzh((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(lzh.empty());
  ArchiveEntry picture = ExtractArchiveEntry(lzh, "bg01.bmp");
  ASSERT_EQ(picture.status, ArchiveStatus::kExtracted);
  EXPECT_EQ(picture.bytes.size(), 78u);
  EXPECT_EQ(picture.bytes[0], 'B');
  ArchiveEntry notes = ExtractArchiveEntry(lzh, "SUB\\NOTES.TXT");
  ASSERT_EQ(notes.status, ArchiveStatus::kExtracted);
  EXPECT_EQ(notes.bytes.size(), 4400u);
  EXPECT_EQ(ExtractArchiveEntry(lzh, "NOTES.TXT").status, ArchiveStatus::kExtracted);
  EXPECT_EQ(ExtractArchiveEntry(lzh, "BG02.BMP").status, ArchiveStatus::kNoSuchEntry);
}

// In Shift_JIS the second byte of a character may be "\" (0x5c) or a letter: it is neither a
// folder separator nor folded.
TEST(Archive, ShiftJisNamesKeepTheirSecondBytes) {
  const std::string table = "\x95\x5c.bmp";        // a kanji whose second byte is "\"
  const std::string lowerSecond = "\x83\x61.bmp";  // a katakana whose second byte is "a"
  const std::vector<uint8_t> zip =
      MakeArchive(ArchiveKind::kZip, {{table, Bytes("kanji")}, {lowerSecond, Bytes("katakana")}});
  EXPECT_EQ(ExtractArchiveEntry(zip, "\x95\x5c.BMP").status, ArchiveStatus::kExtracted);
  EXPECT_EQ(ExtractArchiveEntry(zip, "\x95/.BMP").status, ArchiveStatus::kNoSuchEntry);
  EXPECT_EQ(ExtractArchiveEntry(zip, "\x83\x61.BMP").status, ArchiveStatus::kExtracted);
  EXPECT_EQ(ExtractArchiveEntry(zip, "\x83\x41.BMP").status, ArchiveStatus::kNoSuchEntry);

  struct Case {
    const char* entry;
    const char* wanted;
    bool matches;
  } cases[] = {
      {"A/B.BMP", "a\\b.bmp", true},
      {"/a/b.bmp", "A\\B.BMP", true},
      {"./a/b.bmp", "A/B.BMP", true},
      {"a/b.bmp", "B.BMP", true},
      {"a/b.bmp", "X\\B.BMP", false},
      {"b.bmp", "A\\B.BMP", false},
      {"\x95\x5c", "\x95/", false},
      {"x/\x95\x5c", "\x95\x5c", true},
      {"", "", false},
      {"a/", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveNameMatches(c.entry, c.wanted), c.matches) << c.entry << " / " << c.wanted;
  }
}

TEST(Archive, BrokenArchivesAreUnreadable) {
  const std::vector<uint8_t> zip = MakeArchive(ArchiveKind::kZip, kFiles);
  EXPECT_EQ(ExtractArchiveEntry(std::vector<uint8_t>{}, "BG01.BMP").status,
            ArchiveStatus::kUnreadable);
  EXPECT_EQ(ExtractArchiveEntry(Bytes("this is no archive at all, just text"), "BG01.BMP").status,
            ArchiveStatus::kUnreadable);
  // Every cut of the archive ends cleanly (the sanitizer build checks for stray reads).
  for (size_t length = 0; length < zip.size(); length += 7) {
    std::vector<uint8_t> cut(zip.begin(), zip.begin() + static_cast<ptrdiff_t>(length));
    ArchiveEntry entry = ExtractArchiveEntry(cut, "DATA\\SUB.PNG");
    if (entry.status == ArchiveStatus::kExtracted) {
      EXPECT_EQ(std::string(entry.bytes.begin(), entry.bytes.end()), "second picture");
    }
  }
  EXPECT_EQ(ExtractArchiveEntry(std::filesystem::path("/nonexistent/a.zip"), "A").status,
            ArchiveStatus::kUnreadable);
}

TEST(Archive, LimitsStopOversizedEntriesAndExpansion) {
  const std::vector<uint8_t> zeros(4 << 20, 0);
  const testing::ArchiveFiles files = {
      {"big.bmp", zeros}, {"small.bmp", Bytes("small")}, {"a", {}}, {"b", {}}, {"c", {}}};
  ArchiveLimits tight;
  tight.maxEntryBytes = 1 << 20;
  tight.maxExpansion = 10;
  tight.minBudgetBytes = 1 << 20;
  for (ArchiveKind kind : {ArchiveKind::kZip, ArchiveKind::kSevenZip, ArchiveKind::kTarGz}) {
    const std::vector<uint8_t> archive = MakeArchive(kind, files);
    ASSERT_LT(archive.size(), 100000u);
    EXPECT_EQ(ExtractArchiveEntry(archive, "SMALL.BMP").status, ArchiveStatus::kExtracted)
        << static_cast<int>(kind);
    EXPECT_EQ(ExtractArchiveEntry(archive, "BIG.BMP").status, ArchiveStatus::kExtracted);
    EXPECT_EQ(ExtractArchiveEntry(archive, "BIG.BMP", tight).status, ArchiveStatus::kTooLarge);
    // Reaching the small entry means passing 4 MiB that came from a few kilobytes.
    if (kind != ArchiveKind::kZip) {
      EXPECT_EQ(ExtractArchiveEntry(archive, "SMALL.BMP", tight).status, ArchiveStatus::kTooLarge);
    }
  }
  ArchiveLimits fewEntries;
  fewEntries.maxEntries = 3;
  const std::vector<uint8_t> tar = MakeArchive(ArchiveKind::kTar, files);
  EXPECT_EQ(ExtractArchiveEntry(tar, "A", fewEntries).status, ArchiveStatus::kExtracted);
  EXPECT_EQ(ExtractArchiveEntry(tar, "B", fewEntries).status, ArchiveStatus::kTooLarge);
}

TEST(Archive, HandlerNamedOrNot) {
  EXPECT_EQ(FindArchiveHandler("axlha.spi"), ArchiveHandler::kBuiltIn);
  EXPECT_EQ(FindArchiveHandler("unzip32.dll"), ArchiveHandler::kBuiltIn);
  EXPECT_EQ(FindArchiveHandler(""), ArchiveHandler::kUnavailable);
  EXPECT_EQ(FindArchiveHandler("none"), ArchiveHandler::kUnavailable);
}

}  // namespace
}  // namespace twd3
