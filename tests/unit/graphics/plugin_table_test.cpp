/*
 * Pins down how a picture's extension leads to a plug-in file. A table starts with two built-in
 * rows; Register upper-cases the extension, then replaces the matching row or appends a new one,
 * keeping the file name as written. Find compares exactly, so its caller has to upper-case first.
 * A full table refuses a new extension but still accepts a replacement.
 */
#include "graphics/plugin_table.h"

#include <gtest/gtest.h>

namespace twd3 {
namespace {

TEST(PluginTable, BuiltInRowsThenRowsAddedOrReplaced) {
  PluginTable table = PluginTable::BuiltIn();
  ASSERT_EQ(table.pluginCount, 2);
  EXPECT_EQ(table.rows[0].extension, "JPG");
  EXPECT_EQ(table.rows[0].pluginFile, "Ifjpeg.spi");
  EXPECT_EQ(table.rows[1].extension, "GIF");
  EXPECT_EQ(table.rows[1].pluginFile, "Ifgif.spi");

  EXPECT_TRUE(table.Register("PNG", "X.spi"));
  EXPECT_EQ(table.pluginCount, 3);
  EXPECT_EQ(table.rows[2].extension, "PNG");
  EXPECT_TRUE(table.Register("jpg", "Y.spi"));  // compared after upper-casing: replaces row 0
  EXPECT_EQ(table.pluginCount, 3);
  EXPECT_EQ(table.rows[0].pluginFile, "Y.spi");
  EXPECT_TRUE(table.Register("mag", "ifMag.SPI"));
  EXPECT_EQ(table.rows[3].extension, "MAG");
  EXPECT_EQ(table.rows[3].pluginFile, "ifMag.SPI");  // kept as written

  ASSERT_NE(table.Find("PNG"), nullptr);
  EXPECT_EQ(table.Find("PNG")->pluginFile, "X.spi");
  EXPECT_EQ(table.Find("png"), nullptr);  // the caller upper-cases the picture's extension
  EXPECT_EQ(table.Find("B.JPG"), nullptr);
}

TEST(PluginTable, TwentyRowsAtMost) {
  PluginTable table = PluginTable::BuiltIn();
  // The two built-in rows and these 18 distinct extensions, X0 to X17, fill the table exactly.
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(table.Register("X" + std::to_string(i), "a.spi"));
  EXPECT_EQ(table.pluginCount, 20);
  EXPECT_FALSE(table.Register("NEW", "b.spi"));
  EXPECT_EQ(table.pluginCount, 20);
  EXPECT_TRUE(table.Register("x7", "c.spi"));  // replacing still works when full
  EXPECT_EQ(table.Find("X7")->pluginFile, "c.spi");
}

}  // namespace
}  // namespace twd3
