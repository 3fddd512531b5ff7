# What `cmake --install` puts in place for the desktop: the programs, the demo game, the desktop
# entry, the icons, the AppStream metainfo and the manual pages (made from each program's --help,
# which its option table makes, so the two cannot drift).
include(GNUInstallDirs)

set(TWD3_APP_ID "io.github.twd3.twd3" CACHE STRING "The AppStream component id (reverse DNS)")
set(TWD3_HOMEPAGE "" CACHE STRING
    "The project's web address: the metainfo's home page, and its screenshots under docs/screenshots/ there")

install(TARGETS twd3-headless twd3-check twd3-scp twd3-translate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/games/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/twd3/games)

install(FILES ${CMAKE_SOURCE_DIR}/data/twd3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(GLOB icon_sizes LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/data/icons/hicolor
     ${CMAKE_SOURCE_DIR}/data/icons/hicolor/*)
foreach(size ${icon_sizes})
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}/twd3.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/twd3.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(TWD3_METAINFO_URLS "")
if(TWD3_HOMEPAGE)
  set(TWD3_METAINFO_URLS "  <url type=\"homepage\">${TWD3_HOMEPAGE}</url>
  <screenshots>
    <screenshot type=\"default\">
      <caption>The list of games</caption>
      <image>${TWD3_HOMEPAGE}/docs/screenshots/picker.png</image>
    </screenshot>
    <screenshot>
      <caption>A page of the demo game</caption>
      <image>${TWD3_HOMEPAGE}/docs/screenshots/window-demo-page.png</image>
    </screenshot>
  </screenshots>
")
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${TWD3_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${TWD3_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's own notes, as Debian keeps them: the changelog compressed as Debian wants it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/data/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)
add_custom_target(twd3_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/data/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/data/changelog.gz ${CMAKE_SOURCE_DIR}/data/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(pages)
  set(names "twd3=play a visual novel in a window"
            "twd3-headless=play a visual novel without a window, driven by a script of events"
            "twd3-check=read a visual novel's scenario and report what would go wrong"
            "twd3-scp=scramble a scenario file into its .scp twin, and back"
            "twd3-translate=write a visual novel's text as a gettext template for translators")
  foreach(entry ${names})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 name)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${name}
              --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} VERBATIM)
    set(page ${page}.gz)
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(twd3_manual_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages (scripts/install-deps installs it)")
endif()
