# Linux install rules and the Debian package (scripts/package): the program, a menu entry,
# the icon in the sizes desktops use, AppStream metadata, a manual page and the docs.

include(GNUInstallDirs)

# The name desktops know Pelmar by: the menu entry's file name and the AppStream id.
set(PELMAR_APP_ID "io.github.pelmar.pelmar" CACHE STRING "Desktop and AppStream id")
set(PELMAR_MAINTAINER "Pelmar developers <maintainers@users.noreply.c-seed-a943fbfa.example>"
    CACHE STRING "Maintainer named in the Debian package")
target_compile_definitions(pelmar PRIVATE PELMAR_APP_ID="${PELMAR_APP_ID}")

set(PELMAR_LINUX "${PROJECT_SOURCE_DIR}/packaging/linux")
configure_file("${PELMAR_LINUX}/pelmar.metainfo.xml.in" "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.metainfo.xml" @ONLY)
configure_file("${PELMAR_LINUX}/pelmar.desktop" "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.desktop" COPYONLY)

install(TARGETS pelmar RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES README.md LICENSE "${PELMAR_LINUX}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/pelmar")
install(FILES "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES res/pelmar.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES "res/icons/pelmar-${size}.png" RENAME pelmar.png
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# A package that is its own upstream keeps its history in a Debian changelog beside the docs.
configure_file("${PELMAR_LINUX}/changelog.in" "${PROJECT_BINARY_DIR}/changelog.in" @ONLY)

# Manual pages and the changelog are installed compressed.
find_program(PELMAR_GZIP gzip)
if(PELMAR_GZIP)
  set(PELMAR_MAN "${PROJECT_BINARY_DIR}/pelmar.1")
  set(PELMAR_CHANGELOG "${PROJECT_BINARY_DIR}/changelog")
  add_custom_command(OUTPUT "${PELMAR_MAN}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PELMAR_LINUX}/pelmar.1" "${PELMAR_MAN}"
    COMMAND "${PELMAR_GZIP}" -9nf "${PELMAR_MAN}"
    DEPENDS "${PELMAR_LINUX}/pelmar.1" VERBATIM)
  add_custom_command(OUTPUT "${PELMAR_CHANGELOG}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_BINARY_DIR}/changelog.in" "${PELMAR_CHANGELOG}"
    COMMAND "${PELMAR_GZIP}" -9nf "${PELMAR_CHANGELOG}"
    DEPENDS "${PROJECT_BINARY_DIR}/changelog.in" VERBATIM)
  add_custom_target(pelmar_man ALL DEPENDS "${PELMAR_MAN}.gz" "${PELMAR_CHANGELOG}.gz")
  install(FILES "${PELMAR_MAN}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${PELMAR_CHANGELOG}.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/pelmar")
else()
  install(FILES "${PELMAR_LINUX}/pelmar.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${PROJECT_BINARY_DIR}/changelog.in" RENAME changelog DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/pelmar")
endif()

# The menu entry and the metadata are checked by the tools desktops use.
if(BUILD_TESTING)
  find_program(PELMAR_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(PELMAR_APPSTREAMCLI appstreamcli)
  if(PELMAR_DESKTOP_FILE_VALIDATE)
    add_test(NAME Packaging.DesktopEntryValid
             COMMAND "${PELMAR_DESKTOP_FILE_VALIDATE}" "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.desktop")
  endif()
  if(PELMAR_APPSTREAMCLI)
    add_test(NAME Packaging.AppStreamMetadataValid
             COMMAND "${PELMAR_APPSTREAMCLI}" validate --no-net --pedantic
                     "${PROJECT_BINARY_DIR}/${PELMAR_APP_ID}.metainfo.xml")
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PELMAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QSL card keeper for MixW2 logs")
# Debian's lines of a description stay within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pelmar shows a station's QSOs from the log of the logging program MixW2,\n"
  "with the QSL card sent and received, narrowed by band and mode. Ticking\n"
  "the cards sent and the cards that arrived and pressing Save Data writes\n"
  "today's date into those fields of the log and nothing else. Every load of\n"
  "a log leaves a dated backup copy.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries come from dpkg-shlibdeps; the fonts with the design's metrics it cannot see,
# and the country files the award window reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, hamradio-files")
include(CPack)
