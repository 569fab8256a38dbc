# Installing and packaging the game, as Debian's SDL games install: the
# program in bin/, its art and font in share/moonbrew/, a desktop entry, an
# icon, AppStream metadata and a manual page in section 6.

# The desktop entry's and the AppStream component's identifier, in one place.
set(MOONBREW_APP_ID org.moonbrew.Moonbrew)
# The day this version was released, for the metadata and the manual page;
# changed together with the project's version.
set(MOONBREW_RELEASE_DATE 2026-12-23)
set(MOONBREW_PACKAGING "${CMAKE_CURRENT_BINARY_DIR}/packaging")

configure_file(packaging/moonbrew.desktop.in "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.desktop" @ONLY)
configure_file(packaging/moonbrew.metainfo.xml.in "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/moonbrew.6.in "${MOONBREW_PACKAGING}/moonbrew.6" @ONLY)

# The icon is made from the witch's picture whenever that changes.
set(MOONBREW_ICON_ART "${CMAKE_CURRENT_SOURCE_DIR}/assets/art/witch_fly_1.svg")
add_custom_command(
  OUTPUT "${MOONBREW_PACKAGING}/moonbrew.svg"
  COMMAND "${CMAKE_COMMAND}" "-DWITCH=${MOONBREW_ICON_ART}" "-DOUTPUT=${MOONBREW_PACKAGING}/moonbrew.svg"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/packaging/MakeIcon.cmake"
  DEPENDS "${MOONBREW_ICON_ART}" packaging/MakeIcon.cmake
  COMMENT "Making the icon from the witch's picture")
add_custom_target(moonbrew_icon ALL DEPENDS "${MOONBREW_PACKAGING}/moonbrew.svg")

# The Debian copyright file: the game's, then the bundled font's own record
# (its licence file is already in the machine-readable format; its header
# paragraph gives way to ours).
file(READ assets/fonts/Quicksand-LICENSE.txt MOONBREW_FONT_LICENCE)
string(REGEX REPLACE "^.*\nFiles: \\*" "Files: fonts/Quicksand-Bold.ttf" MOONBREW_FONT_LICENCE
  "${MOONBREW_FONT_LICENCE}")
configure_file(packaging/copyright.in "${MOONBREW_PACKAGING}/copyright" @ONLY)

install(TARGETS moonbrew RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/art assets/fonts DESTINATION ${CMAKE_INSTALL_DATADIR}/moonbrew
  PATTERN README.md EXCLUDE)
install(FILES "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${MOONBREW_PACKAGING}/moonbrew.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Manual pages are installed compressed, as Debian's are.
find_program(MOONBREW_GZIP gzip)
if(MOONBREW_GZIP)
  add_custom_command(
    OUTPUT "${MOONBREW_PACKAGING}/man/moonbrew.6.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${MOONBREW_PACKAGING}/moonbrew.6" "${MOONBREW_PACKAGING}/man/moonbrew.6"
    COMMAND "${MOONBREW_GZIP}" -9nf "${MOONBREW_PACKAGING}/man/moonbrew.6"
    DEPENDS "${MOONBREW_PACKAGING}/moonbrew.6")
  add_custom_target(moonbrew_manual ALL DEPENDS "${MOONBREW_PACKAGING}/man/moonbrew.6.gz")
  install(FILES "${MOONBREW_PACKAGING}/man/moonbrew.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES "${MOONBREW_PACKAGING}/moonbrew.6" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES "${MOONBREW_PACKAGING}/copyright" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/moonbrew)

# cpack -G DEB in the build folder makes moonbrew_<version>_<arch>.deb; its
# dependencies are read off the shared libraries the program links.
set(CPACK_PACKAGE_NAME moonbrew)
set(CPACK_PACKAGE_VENDOR "The Moonbrew developers")
set(CPACK_PACKAGE_CONTACT "The Moonbrew developers <moonbrew@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "witch flying through an endless moonlit forest")
set(CPACK_PACKAGE_DESCRIPTION
  "A small 2D game: a witch flies through an endless moonlit forest that
scrolls ever faster. Tap to keep her aloft, catch bright berries to refill
her draining energy and keep clear of the thorny trees and poisonous
berries. In the lab, ingredients dropped into a cauldron brew new berries
or potions that are drunk in flight for a timed effect.
.
Plays with a mouse, a touch screen, the keyboard or a gamepad. Bundles the
Quicksand font (SIL Open Font License 1.1).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The program's own tests as an installation sees it: the desktop entry and
# the AppStream metadata checked by the desktop's own validators where they
# are installed (tools/dependencies.sh installs them for ./test.sh; elsewhere
# these two report themselves skipped), the version it prints, and the log's
# first line.
function(moonbrew_install_tests)
  add_test(NAME desktop_entry_validates
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/packaging/validate.sh" desktop-file-validate
            "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.desktop")
  add_test(NAME metainfo_validates
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/packaging/validate.sh" appstreamcli validate --no-net
            "${MOONBREW_PACKAGING}/${MOONBREW_APP_ID}.metainfo.xml")
  set_tests_properties(desktop_entry_validates metainfo_validates PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME program_prints_its_version COMMAND moonbrew --version)
  string(REPLACE "." "[.]" version "${PROJECT_VERSION}")
  set_tests_properties(program_prints_its_version PROPERTIES PASS_REGULAR_EXPRESSION "^moonbrew ${version}\n$")
  add_test(NAME program_log_starts_with_its_version
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:moonbrew>" "-DVERSION=${PROJECT_VERSION}"
            "-DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/first-log-line" -P "${CMAKE_CURRENT_SOURCE_DIR}/packaging/FirstLogLine.cmake")
endfunction()
