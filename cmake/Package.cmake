# The Debian package, `cpack -G DEB` in a build folder: what `cmake --install` puts in place,
# under the prefix the build was configured with (the about box links to the installed README
# by its full path, so configure with -DCMAKE_INSTALL_PREFIX=/usr), with the copyright file and
# the changelog Debian wants beside the README.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake)

set(ORVANE_PACKAGE_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"; empty: from the mail address")
if(ORVANE_PACKAGE_MAINTAINER)
    set(CPACK_PACKAGE_CONTACT "${ORVANE_PACKAGE_MAINTAINER}")
elseif(ORVANE_MAIL_ADDRESS)
    set(CPACK_PACKAGE_CONTACT "The Orvane developers <${ORVANE_MAIL_ADDRESS}>")
else()
    # Debian requires an address; without one the package carries a placeholder in the same
    # reserved domain as the default application id.
    set(CPACK_PACKAGE_CONTACT "The Orvane developers <orvane@example.org>")
endif()

set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "librarian and editor for the Alesis MMT-8 sequencer")
set(CPACK_PACKAGE_DESCRIPTION [[
Orvane backs up the memory of an Alesis MMT-8 MIDI sequencer over MIDI (ALSA
or JACK), keeps it as SysEx dump files and sends it back to the device. Its
window shows the 100 parts and 100 songs of a memory and lets you rename
parts, change beats, channels and tempos, build songs and copy between
memories. Tracks of Standard MIDI Files can be imported into parts, and parts
and songs exported to Standard MIDI Files.

orvane-cli does the same from the command line: it lists and compares dumps,
imports and exports MIDI files, and receives and sends dumps.]])
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(ORVANE_WEB_PAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_WEB_PAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws its icons through the SVG plugins, which no library links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# The MIDI libraries are loaded at run time, so dpkg-shlibdeps cannot see them. Recommended, not
# required: the file commands work without them, and a PipeWire desktop may bring its own libjack.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, libjack-jackd2-0 | libjack-0.125")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

# For the script that adds the Debian files to the staged tree.
set(CPACK_ORVANE_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_ORVANE_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_ORVANE_RELEASE_DATE "${ORVANE_RELEASE_DATE}")
set(CPACK_ORVANE_LEGAL_NOTICE "${ORVANE_LEGAL_NOTICE}")
set(CPACK_ORVANE_LICENSE "${ORVANE_LICENSE}")
set(CPACK_ORVANE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)
include(CPack)
