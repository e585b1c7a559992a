# What the about box and the installed metadata say about this build.
include_guard(GLOBAL)
set(ORVANE_BUILD_NUMBER 45 CACHE STRING "Build number shown in the about box")
set(ORVANE_LEGAL_NOTICE "Copyright (C) The Orvane developers" CACHE STRING
    "Legal notice shown in the about box")
# Without a web page the about box links to the installed documentation; without a mail
# address it shows no mail link.
set(ORVANE_WEB_PAGE "" CACHE STRING "The maker's web page")
set(ORVANE_MAIL_ADDRESS "" CACHE STRING "The maker's mail address")
set(ORVANE_LICENSE "" CACHE STRING "Licence line shown in the about box")
if(ORVANE_WEB_PAGE)
    set(ORVANE_HOMEPAGE_LINE "<url type=\"homepage\">${ORVANE_WEB_PAGE}</url>")
else()
    set(ORVANE_HOMEPAGE_LINE "")
endif()
# Software centres fetch screenshots from the web, and AppStream wants https: the metadata shows
# the README's screenshot only when an address where it is published is given.
set(ORVANE_SCREENSHOT_URL "" CACHE STRING "https address of docs/window.png as published")
if(ORVANE_SCREENSHOT_URL AND NOT ORVANE_SCREENSHOT_URL MATCHES "^https://")
    message(FATAL_ERROR "ORVANE_SCREENSHOT_URL must be an https address: ${ORVANE_SCREENSHOT_URL}")
endif()
if(ORVANE_SCREENSHOT_URL)
    # docs/window-part-view.png is published beside it.
    string(REGEX REPLACE "/[^/]*$" "/window-part-view.png" ORVANE_PART_VIEW_SCREENSHOT_URL
        "${ORVANE_SCREENSHOT_URL}")
    set(ORVANE_SCREENSHOT_LINES "<screenshots>
    <screenshot type=\"default\">
      <caption>The window with a backup open: the parts on the left, their list on the right</caption>
      <image>${ORVANE_SCREENSHOT_URL}</image>
    </screenshot>
    <screenshot>
      <caption>A part's tracks above, the part view with its notes and velocities below</caption>
      <image>${ORVANE_PART_VIEW_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
else()
    set(ORVANE_SCREENSHOT_LINES "")
endif()
set(ORVANE_APP_ID "org.example.Orvane" CACHE STRING
    "Reverse-DNS id of the AppStream metadata and the MIME package")
