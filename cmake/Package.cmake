# The Debian package (scripts/package, or cpack -G DEB in any build folder): what `cmake --install`
# installs, under /usr. The libraries the programs and the players' module link are found by
# dpkg-shlibdeps; those loaded only when needed are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twd3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "twd3 developers <twd3@localhost>" CACHE STRING
    "The package's maintainer, as Debian writes one")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for Japanese visual novels of the late 1990s")
set(CPACK_PACKAGE_DESCRIPTION "twd3 plays script-driven Japanese visual novels of the late
1990s from their game folders, their disc images or the disc in a drive:
text glyph by glyph over pictures with transitions, sprites, colour
filters, choices, saved games, music, sound and movies. Started from the
menu, it lists the games played before and opens a game's folder or disc
image, chosen in its window or dropped onto it. A demo game comes with it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
if(TWD3_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TWD3_HOMEPAGE})
endif()
# The Japanese fonts are read by path and through fontconfig; speech (the speech server, MeCab
# for kana readings), the text socket and the desktop's file chooser are loaded when first used.
# (SDL2_mixer, which the program loads when the sound card is first opened, is linked by the
# players' module, so dpkg-shlibdeps finds it there.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fluid-soundfont-gm, speech-dispatcher, libmecab2, mecab-ipadic-utf8, libwebsockets17, libportal1, xdg-desktop-portal")
include(CPack)
