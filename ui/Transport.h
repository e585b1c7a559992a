#pragma once

// What Play plays and when it may: plain decisions over the frame's selection, the output's
// state and the listening state. The window only shows them and runs the player.

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "perform/Performance.h"
#include "ui/Commands.h"
#include "ui/ListeningState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PlayChoice {
    enum Kind : uint8_t { None, Part, Song };
    Kind kind = None;
    uint32_t number = 0;
    uint8_t trackMask = 0xFF; // a part's tracks played, bit i for track i + 1

    bool operator==(const PlayChoice&) const = default;
};

// What the selection plays: the part of the selected part row, the part whose tracks the list
// shows (only the selected tracks while the list has the keyboard), the part of the selected
// step, the selected song; else the part a part view shows (kPartCount: none). None where that
// has no beats to play.
PlayChoice ChoosePlay(const CMmt8Document& document, const CSelection& selection,
                      uint32_t shownPart = kPartCount);

// The part a part view shows for the selection (as ChoosePartView has it); kPartCount for none.
uint32_t GetShownPart(const CMmt8Document& document, const CSelection& selection);

// A part at the tempo chosen, a song at its own; the tracks the listening state silences are
// left out. A choice of None gives nothing to play.
CPerformance PerformChoice(const CMmt8Document& document, const PlayChoice& choice,
                           uint32_t partTempo, const CListeningState& listening);

// A click on the ruler of the part shown: what plays from its tick. The choice itself when it
// is that part, else the whole part; None past the part's end.
struct RulerStart {
    PlayChoice choice;
    uint64_t tick = 0;
    bool operator==(const RulerStart&) const = default;
};
RulerStart GetRulerStart(const CMmt8Document& document, const PlayChoice& choice,
                         uint32_t shownPart, uint32_t tick);

// Where the part view's playhead stands while the choice plays at position: the position in a
// part, or in a song its place within the step playing when that step plays the part shown.
std::optional<uint32_t> GetPartPlayhead(const CMmt8Document& document, const PlayChoice& choice,
                                        uint64_t position, uint32_t shownPart);

// Where the song strip's playhead stands, in ticks from the song's start, while the choice plays
// at position: the song shown itself, or the part of the shown song's selected step (step:
// none selected) at its place in the song.
std::optional<uint64_t> GetSongPlayhead(const CMmt8Document& document, const PlayChoice& choice,
                                        uint64_t position, uint32_t song,
                                        std::optional<uint32_t> step);

// A note heard alone, as a click in the part view plays it: its note-on now and its note-off
// after ticks, on the channel its track plays it on. Nothing for an event that is not a note.
CPerformance PerformNote(const CMmt8Part& part, uint32_t track, size_t index,
                         uint32_t ticks = kTicksPerBeat / 2);

// Why playing cannot start now, ready to show; empty when it can. A device refusal that these
// do not foresee comes from the device's own text.
struct PlayGate {
    bool outputOpen = false;
    std::string portHint; // what the port pane says while no output is open
    bool receiving = false;
    bool sending = false;
    bool timed = false; // the output times its messages (JACK)
};
std::string GetPlayRefusal(const PlayGate& gate);
// Why Receive or Send cannot run now; empty when it can.
std::string GetTransferRefusal(bool receive, bool playing);

// The tempo field's value when it lies in 20..255.
std::optional<uint32_t> CheckTempo(int value);

// The transport's commands: Play while there is something to play (or to stop), Mute and Solo
// while tracks of a part are selected in the list.
struct TransportInputs {
    PlayChoice choice;
    bool playing = false;
    Pane pane = Pane::Tree;
    NodeKind kind = NodeKind::None;
    std::span<const uint32_t> rows;
    const CListeningState* listening = nullptr;
};
struct TransportStates {
    bool play = false;
    std::string_view playText = "&Play";
    bool mute = false;
    bool muteChecked = false;
    bool solo = false;
    bool soloChecked = false;
    bool operator==(const TransportStates&) const = default;
};
TransportStates ComputeTransportStates(const TransportInputs& in);
