#pragma once

#include "model/NoteClipboard.h"
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewTypes.h"

#include <cstdint>
#include <string>

// Edits of a part's notes. Each keeps the part as the device needs it (events in time order,
// times within 16 bits, notes within their encoding, and no timed event at the time of the
// event before it: such an event stops the track's playback), or refuses, says why and changes
// nothing. The part's beats change only through FitPartToNotes: notes may reach past its end.
struct CEditResult {
    bool kept = false;
    std::string name;         // the undo step's name: "Move 12 Notes"
    std::string reason;       // why nothing changed, for the status bar; empty when kept
    CNoteSelection selection; // the edited notes where they are now
};

CEditResult MoveNotes(CMmt8Part& part, const CNoteSelection& selection, int32_t ticks,
                      int32_t semitones);
CEditResult TransposeNotes(CMmt8Part& part, const CNoteSelection& selection, int32_t semitones);
CEditResult ChangeLengths(CMmt8Part& part, const CNoteSelection& selection, int32_t ticks);
// Each velocity moves by delta and stops at 1 and 127.
CEditResult ChangeVelocities(CMmt8Part& part, const CNoteSelection& selection, int32_t delta);
CEditResult DeleteNotes(CMmt8Part& part, const CNoteSelection& selection);
CEditResult QuantizeNotes(CMmt8Part& part, const CNoteSelection& selection, const CGrid& grid);
// A note of velocity 100 on the track (kTrackCount for none chosen), on the track's channel or
// that of its notes.
CEditResult DrawNote(CMmt8Part& part, uint32_t track, uint32_t time, uint8_t pitch,
                     uint32_t length);
// The clip's notes on their own tracks, the earliest at time.
CEditResult PasteNotes(CMmt8Part& part, const NoteClip& clip, uint32_t time);
// The beats that hold every event and every note's end, at most 682.
CEditResult FitPartToNotes(CMmt8Part& part);

// Edits of events of any kind, as the event list makes them. Each keeps the same rules; the
// result's selection holds the edited event where it is now.
// "Note", "Controller", "Program", "Aftertouch", "Pitch Bend", "SysEx".
const char* GetEventKindName(uint32_t type);
// What the device cannot hold of the event on its own; empty when nothing.
std::string CheckEvent(const CMmt8Event& event);
// The event at ref becomes event, put by its time behind the events there: "Move Controller"
// when only the time changes, else "Change Controller".
CEditResult ReplaceEvent(CMmt8Part& part, CNoteRef ref, const CMmt8Event& event);
// The event on the track behind the events at its time: "Insert Controller".
CEditResult InsertEvent(CMmt8Part& part, uint32_t track, const CMmt8Event& event);
// Events of any kind: "Delete Event", "Delete 3 Events".
CEditResult DeleteEvents(CMmt8Part& part, const CNoteSelection& events);

// The selected notes with their times counted from the earliest of them.
NoteClip CopyNotes(const CMmt8Part& part, const CNoteSelection& selection);

// What is wrong with the part for the device; empty when nothing is.
std::string CheckPartForDevice(const CMmt8Part& part);

// An edit as the keys, the wheel and the drags ask for it, to be applied to the selection.
struct CPartEdit {
    enum Kind : uint8_t {
        None,
        Move,
        ChangeLength,
        ChangeVelocity,
        Delete,
        Quantize,
        Draw,
    };
    Kind kind = None;
    int32_t ticks = 0;            // Move, ChangeLength
    int32_t semitones = 0;        // Move
    int32_t velocity = 0;         // ChangeVelocity: the change
    uint32_t track = kTrackCount; // Draw
    uint32_t time = 0;
    uint8_t pitch = 0;
    uint32_t length = 0;

    bool operator==(const CPartEdit&) const = default;
};
CEditResult ApplyPartEdit(CMmt8Part& part, const CNoteSelection& selection, const CPartEdit& edit,
                          const CGrid& grid);

// The keys of the view that edit.
enum class PartViewKey : uint8_t { Left, Right, Up, Down, Delete, Quantize };
// Arrows move by a grid step or a semitone, Shift+Up/Down by an octave, Shift+Left/Right change
// the lengths by a grid step.
CPartEdit GetKeyEdit(PartViewKey key, bool shift, const CGrid& grid);
// Alt+wheel: a velocity step per notch.
CPartEdit GetVelocityWheelEdit(int notches);
