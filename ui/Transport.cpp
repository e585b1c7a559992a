/*
 * Decides what Play starts, builds the performance for it and maps a playing position back to the
 * views. ChoosePlay turns the selection into a part or a song; PerformChoice applies the mutes and
 * solos to that choice; GetPartPlayhead and GetSongPlayhead take the same choice with a position
 * in ticks and return where the playhead lies, if anywhere. The remaining functions word the
 * refusals, check a tempo and work out the state of the transport commands. Nothing is kept
 * between calls, so the caller has to hold on to the choice that is playing.
 */
#include "ui/Transport.h"

#include "model/EventMessages.h"
#include "ui/PartViewRules.h"

#include <vector>

namespace {

bool PartPlays(const CMmt8Document& document, uint32_t part) {
    return part < kPartCount && document.parts[part].beatCount > 0;
}

bool SongPlays(const CMmt8Document& document, uint32_t song) {
    if (song >= kSongCount)
        return false;
    // One step with beats is enough; a song whose steps are all empty or name no part does not
    // play.
    for (const CMmt8Step& step : document.songs[song].steps) {
        if (PartPlays(document, step.partNumber))
            return true;
    }
    return false;
}

PlayChoice PartChoice(const CMmt8Document& document, uint32_t part, uint8_t trackMask = 0xFF) {
    if (!PartPlays(document, part))
        return {};
    return {PlayChoice::Part, part, trackMask};
}

uint64_t PartLength(const CMmt8Document& document, uint32_t part) {
    return part < kPartCount ? uint64_t{document.parts[part].beatCount} * kTicksPerBeat : 0;
}

} // namespace

// Asks as if the view were switched on, so the answer does not depend on its being visible.
// kPartCount stands for no part, and PartPlays and PartLength both turn that number away.
uint32_t GetShownPart(const CMmt8Document& document, const CSelection& selection) {
    return ChoosePartView(document, {selection.nodeKind, selection.index}, selection.rows, true)
        .part.value_or(kPartCount);
}

PlayChoice ChoosePlay(const CMmt8Document& document, const CSelection& selection,
                      uint32_t shownPart) {
    const std::vector<uint32_t>& rows = selection.rows;
    switch (selection.nodeKind) {
    case NodeKind::Parts:
        if (!rows.empty())
            return PartChoice(document, rows.front());
        break;
    case NodeKind::OnePart: {
        if (!selection.inList || rows.empty())
            return PartChoice(document, selection.index);
        const uint8_t mask = GetTrackRowMask(rows);
        // Rows that name no track give a mask of 0, which would silence the part; all tracks play
        // instead.
        return PartChoice(document, selection.index, mask != 0 ? mask : 0xFF);
    }
    case NodeKind::Songs:
        if (!rows.empty())
            return SongPlays(document, rows.front()) ? PlayChoice{PlayChoice::Song, rows.front()}
                                                     : PlayChoice{};
        break;
    case NodeKind::OneSong:
        // A selected step plays its part alone, with all tracks, not the song from that step.
        if (selection.inList && !rows.empty())
            return PartChoice(document, GetShownPart(document, selection));
        return SongPlays(document, selection.index) ? PlayChoice{PlayChoice::Song, selection.index}
                                                    : PlayChoice{};
    default:
        break;
    }
    // Reached when no row is selected in the parts or songs list, and for the other node kinds.
    return PartChoice(document, shownPart);
}

CPerformance PerformChoice(const CMmt8Document& document, const PlayChoice& choice,
                           uint32_t partTempo, const CListeningState& listening) {
    const uint8_t sounding = listening.GetSoundingMask();
    if (choice.kind == PlayChoice::Part)
        return PerformPart(document, choice.number, choice.trackMask & sounding,
                           GetPlayTempo(partTempo));
    if (choice.kind != PlayChoice::Song || choice.number >= kSongCount)
        return {};
    const CMmt8Song& song = document.songs[choice.number];
    // The steps are copied because the listening state must not reach the document. A step mask of
    // 0x0F with 0x05 sounding plays as 0x05.
    std::vector<CMmt8Step> steps = song.steps;
    for (CMmt8Step& step : steps)
        step.trackMask &= sounding;
    return PerformSteps(document, steps, GetPlayTempo(song.tempo));
}

RulerStart GetRulerStart(const CMmt8Document& document, const PlayChoice& choice,
                         uint32_t shownPart, uint32_t tick) {
    // The length is 0 when no part is shown, so this turns that case away too.
    if (tick >= PartLength(document, shownPart))
        return {};
    // The same part keeps its choice and with it the track mask; another part starts with all
    // tracks.
    if (choice.kind == PlayChoice::Part && choice.number == shownPart)
        return {choice, tick};
    return {PartChoice(document, shownPart), tick};
}

std::optional<uint32_t> GetPartPlayhead(const CMmt8Document& document, const PlayChoice& choice,
                                        uint64_t position, uint32_t shownPart) {
    if (choice.kind == PlayChoice::Part) {
        if (choice.number != shownPart || position >= PartLength(document, shownPart))
            return std::nullopt;
        return static_cast<uint32_t>(position);
    }
    if (choice.kind != PlayChoice::Song || choice.number >= kSongCount)
        return std::nullopt;
    uint64_t start = 0;
    for (const CMmt8Step& step : document.songs[choice.number].steps) {
        const uint64_t length = PartLength(document, step.partNumber);
        // Finds the step under the position: with steps of 2 and 4 beats, a position 3 beats in
        // lies 1 beat into the second. Steps of length 0 are passed over.
        if (position < start + length)
            return step.partNumber == shownPart
                       ? std::optional<uint32_t>(static_cast<uint32_t>(position - start))
                       : std::nullopt;
        start += length;
    }
    return std::nullopt;
}

std::optional<uint64_t> GetSongPlayhead(const CMmt8Document& document, const PlayChoice& choice,
                                        uint64_t position, uint32_t song,
                                        std::optional<uint32_t> step) {
    if (song >= kSongCount)
        return std::nullopt;
    const auto& steps = document.songs[song].steps;
    uint64_t start = 0;
    uint64_t total = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        // Taken before this step's length is added, so start is the number of ticks ahead of the
        // selected step.
        if (step && s == *step)
            start = total;
        total += PartLength(document, steps[s].partNumber);
    }
    if (choice.kind == PlayChoice::Song && choice.number == song)
        return position < total ? std::optional<uint64_t>(position) : std::nullopt;
    // A part played alone shows on the strip only when the selected step uses that part; start
    // then moves the position to that step.
    if (choice.kind != PlayChoice::Part || !step || *step >= steps.size() ||
        steps[*step].partNumber != choice.number || position >= PartLength(document, choice.number))
        return std::nullopt;
    return start + position;
}

CPerformance PerformNote(const CMmt8Part& part, uint32_t track, size_t index, uint32_t ticks) {
    if (track >= kTrackCount || index >= part.tracks[track].events.size())
        return {};
    const CMmt8Track& source = part.tracks[track];
    const CMmt8Event& note = source.events[index];
    if (note.GetType() != kNoteEvent)
        return {};
    const uint8_t channel = GetPlayChannel(source, note);
    // 0x90 is the note-on status, with the channel in its low bits. The masks keep both data bytes
    // below 0x80, where status bytes begin.
    const uint8_t on[] = {static_cast<uint8_t>(0x90 | channel),
                          static_cast<uint8_t>(note.GetNote() & 0x7F),
                          static_cast<uint8_t>(note.GetVelocity() & 0x7F)};
    const std::array<uint8_t, 3> off = GetNoteOff(on);
    CPerformance performance;
    performance.tempo = kDefaultPlayTempo;
    // Ends one tick after the note-off, widened first so that the largest ticks value does not
    // wrap.
    performance.length = uint64_t{ticks} + 1;
    performance.channels = static_cast<uint16_t>(1u << channel);
    performance.longestNote = ticks;
    performance.bytes.assign(std::begin(on), std::end(on));
    performance.bytes.insert(performance.bytes.end(), off.begin(), off.end());
    // The note-on takes bytes 0 to 2 and the note-off bytes 3 to 5, in the order they were
    // appended above.
    performance.messages = {{0, 0, 3, 0}, {ticks, 3, 3, 1}};
    return performance;
}

// The first reason that applies wins, so a closed output hides the others; an empty text means
// that playing may start.
std::string GetPlayRefusal(const PlayGate& gate) {
    if (!gate.outputOpen)
        return gate.portHint;
    if (gate.receiving)
        return "Can't play while a dump is being received; wait until it ends.";
    if (gate.sending)
        return "Can't play while a dump is being sent; wait until it ends.";
    if (!gate.timed)
        return "This output can't play in time; choose a JACK output.";
    return {};
}

std::string GetTransferRefusal(bool receive, bool playing) {
    if (!playing)
        return {};
    return receive ? "Can't receive a dump while playing; stop playing first.\n"
                   : "Can't send a dump while playing; stop playing first.\n";
}

std::optional<uint32_t> CheckTempo(int value) {
    // The bounds are compared as signed numbers, so a negative value is not turned into a large
    // one before the test.
    if (value < static_cast<int>(kMinPlayTempo) || value > static_cast<int>(kMaxPlayTempo))
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

TransportStates ComputeTransportStates(const TransportInputs& in) {
    TransportStates states;
    // Stays enabled while playing even if the selection offers nothing to play, since the same
    // command then stops.
    states.play = in.playing || in.choice.kind != PlayChoice::None;
    states.playText = in.playing ? "&Stop" : "&Play";
    const bool tracks = in.pane == Pane::List && in.kind == NodeKind::OnePart && !in.rows.empty();
    states.mute = states.solo = tracks;
    // Without a listening state the check marks keep their defaults, though both commands stay
    // enabled.
    if (tracks && in.listening != nullptr) {
        states.muteChecked = in.listening->AllMuted(in.rows);
        states.soloChecked = in.listening->AllSoloed(in.rows);
    }
    return states;
}
