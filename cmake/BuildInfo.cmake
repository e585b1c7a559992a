# What the about box and the installed metadata say about this build.
include_guard(GLOBAL)
set(ORVANE_BUILD_NUMBER 45 CACHE STRING "Build number shown in the about box")
set(ORVANE_LEGAL_NOTICE "Copyright (C) The Orvane developers" CACHE STRING
    "Legal notice shown in the about box")
set(ORVANE_WEB_PAGE "https://example.org/orvane" CACHE STRING "The maker's web page")
set(ORVANE_MAIL_ADDRESS "orvane@example.org" CACHE STRING "The maker's mail address")
set(ORVANE_APP_ID "org.example.Orvane" CACHE STRING
    "Reverse-DNS id of the AppStream metadata and the MIME package")
