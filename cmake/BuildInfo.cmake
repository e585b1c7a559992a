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
set(ORVANE_APP_ID "org.example.Orvane" CACHE STRING
    "Reverse-DNS id of the AppStream metadata and the MIME package")
