#pragma once

// The picture command, as orvane-cli lists it and as orvane-cli-picture runs it.
inline constexpr const char* kPictureUsage =
    "DUMP.syx (--part N | --song N) -o FILE.png|FILE.svg [--width PIXELS] [--tracks LIST] "
    "[--scale 1|2]";
inline constexpr const char* kPictureSummary =
    "Draw a part as the part view shows it, or a song's steps end to end (tracks 1..8; "
    "--scale 2 for screens of twice the density).";
// The program that draws, beside orvane-cli in the build, in libexec when installed.
inline constexpr const char* kPictureProgram = "orvane-cli-picture";
