/*
 * Lets each event append its own line to one shared buffer in stored order; the closing zero must
 * come last.
 */
#include "model/TrackDump.h"

#include "model/Mmt8Document.h"

void CMmt8Track::Dump(CTextBuffer& text) const {
    for (const CMmt8Event& event : events)
        event.Dump(text);
}

CTextBuffer BuildTrackDump(const CMmt8Track& track) {
    CTextBuffer text;
    text.Append("Time Ch Type Data\n----------------------------\n");
    track.Dump(text);
    text.Finish();
    return text;
}
