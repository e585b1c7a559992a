# Installing: orvane-cli (installed by cli/), the AppStream metadata, the MIME type for SysEx
# dump files and the orvane-cli man page.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake)

# The release date comes from the sources, so that a build of one commit always says the same:
# the last commit's date in a git checkout, else SOURCE_DATE_EPOCH (which string(TIMESTAMP)
# honours), else today.
set(ORVANE_RELEASE_DATE "" CACHE STRING "Date of this release, YYYY-MM-DD; empty: from the sources")
if(NOT ORVANE_RELEASE_DATE)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
        # Only the project's own history: sources unpacked inside another checkout use the
        # fallbacks.
        file(REAL_PATH ${PROJECT_SOURCE_DIR} source)
        if(NOT failed AND top STREQUAL source)
            execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE ORVANE_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
    endif()
    if(NOT ORVANE_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
        string(TIMESTAMP ORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
    endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/res/linux/orvane.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/res/linux/${ORVANE_APP_ID}.metainfo.xml @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/res/linux/${ORVANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/res/linux/orvane-sysex.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
    RENAME ${ORVANE_APP_ID}.xml)
install(FILES ${PROJECT_SOURCE_DIR}/docs/orvane-cli.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
