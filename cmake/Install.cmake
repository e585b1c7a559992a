# Installing: orvane-cli (installed by cli/), the AppStream metadata, the MIME type for SysEx
# dump files and the orvane-cli man page.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake)

set(ORVANE_RELEASE_DATE "2026-12-18" CACHE STRING "Date of this release, YYYY-MM-DD")
configure_file(${PROJECT_SOURCE_DIR}/res/linux/orvane.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/res/linux/${ORVANE_APP_ID}.metainfo.xml @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/res/linux/${ORVANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/res/linux/orvane-sysex.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
    RENAME ${ORVANE_APP_ID}.xml)
install(FILES ${PROJECT_SOURCE_DIR}/docs/orvane-cli.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
