#pragma once

#include "streams/TextBuffer.h"

class CMmt8Track;

// The "MMT8 Track Dump" listing of one track: a header and one line per event, closed with a
// zero byte.
CTextBuffer BuildTrackDump(const CMmt8Track& track);
