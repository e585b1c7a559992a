#pragma once

#include "ui/partview/PartViewTypes.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace test {

// A track of events at their times, each time written only where it changes.
inline CMmt8Track TrackOf(std::initializer_list<std::pair<uint16_t, CMmt8Event>> events) {
    CMmt8Track track;
    for (const auto& [time, event] : events) {
        CMmt8Event e = event;
        e.time = time;
        e.hasTime = track.events.empty() || track.events.back().time != time;
        track.events.push_back(e);
    }
    return track;
}

inline CMmt8Event Note(uint8_t pitch, uint16_t length = 48, uint8_t velocity = 100,
                       uint8_t channel = 0) {
    return CMmt8Event::Note(channel, pitch, velocity, length);
}

// "0:N60 =C7 96:N64": each event with its time where the image writes one, "=" where it does not.
inline std::string Summary(const CMmt8Track& track) {
    std::string text;
    for (const CMmt8Event& e : track.events) {
        if (!text.empty())
            text += ' ';
        text += e.hasTime ? std::to_string(e.time) + ":" : "=";
        if (e.GetType() == kNoteEvent)
            text += "N" + std::to_string(e.GetNote());
        else if (e.GetType() == kControlEvent)
            text += "C" + std::to_string(e.GetController());
        else
            text += "E" + std::to_string(e.GetType());
    }
    return text;
}

inline CNoteSelection Select(std::initializer_list<CNoteRef> notes) {
    CNoteSelection selection;
    for (CNoteRef note : notes)
        selection.Add(note);
    return selection;
}

} // namespace test
