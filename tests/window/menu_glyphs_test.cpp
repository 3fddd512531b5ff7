// Every label of the menu the program makes (app/menu.h) is drawn: the font atlas takes its
// glyphs from the menu itself, and none of its characters is missing from the atlas.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/menu.h"
#include "platform/sdl/ui.h"

namespace twd3 {
namespace {

std::string CodePoints(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    char hex[16];
    std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

TEST(MenuGlyphs, EveryLabelOfTheMenuIsInTheFontAtlas) {
  Ui ui;
  ASSERT_TRUE(ui.HasJapaneseFont()) << "no Japanese font (scripts/install-deps installs one)";
  for (bool withFilePopup : {true, false}) {
    const AppMenu menu(withFilePopup);
    ui.NeedMenu(menu.Model());
    const std::string text = menu.Model().AllText();
    EXPECT_EQ(CodePoints(ui.MissingGlyphs(text)), "") << text;
  }
  // What the atlas lacks is seen: a character no menu asked for, and one beyond its plane.
  EXPECT_NE(CodePoints(ui.MissingGlyphs("鬱\U0001F600")), "");
}

}  // namespace
}  // namespace twd3
