#pragma once

#include "ui/partview/PartEdits.h"
#include "ui/partview/PartViewGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The event list: the events of a part's tracks in musical terms, a row per event, each cell
// edited in place. Times are bar:beat:tick with the view's bar length, lengths beat:tick, and
// every number decimal: channels 1 to 16, programs 1 to 128, pitch bends -8192 to 8191 around
// the middle.
enum class EventColumn : uint8_t { Time, Track, Kind, Channel, Name, Value, Length };
constexpr int kEventColumnCount = 7;
const char* GetEventColumnTitle(EventColumn column);
// What a column's cells hold and how they are typed, for its header's tip.
std::string GetEventColumnHint(EventColumn column, const CGrid& grid);

// The events of the tracks in the mask (bit i: track i) in time order, at one time in track
// order and then in the track's own order.
std::vector<CNoteRef> GetEventRows(const CMmt8Part& part, uint8_t trackMask);

// A cell's text; empty where the event's kind has no such field.
std::string GetEventCellText(const CMmt8Part& part, CNoteRef row, EventColumn column,
                             const CGrid& grid);
bool IsEventCellEditable(const CMmt8Event& event, EventColumn column);
// A cell's tip: the channel a track set to one plays its events on, whatever their own.
std::string GetEventCellHint(const CMmt8Part& part, CNoteRef row, EventColumn column);

// A typed cell as an edit: the roll's own edits for a note's time, pitch, length and velocity,
// otherwise the event as it becomes.
struct CEventCellEdit {
    enum Kind : uint8_t { None, Refused, Move, Transpose, ChangeLength, ChangeVelocity, Replace };
    Kind kind = None;
    int32_t delta = 0;                            // Move, Transpose, ChangeLength, ChangeVelocity
    CMmt8Event event = CMmt8Event::Program(0, 0); // Replace
    std::string reason;                           // Refused
};
// None when the text says what the cell already holds.
CEventCellEdit ParseEventCell(const CMmt8Part& part, CNoteRef row, EventColumn column,
                              const std::string& text, const CGrid& grid);
CEditResult ApplyEventCellEdit(CMmt8Part& part, CNoteRef row, const CEventCellEdit& edit);
// Both in one: what the list runs when a cell is typed.
CEditResult EditEventCell(CMmt8Part& part, CNoteRef row, EventColumn column,
                          const std::string& text, const CGrid& grid);

// The kinds in the order the list offers them, and a new event of each: a note C3 of a beat at
// velocity 100, Volume 100, program 1, no pressure, the bend at rest, an empty SysEx packet.
constexpr uint32_t kEventKinds[] = {kNoteEvent,       kControlEvent,   kProgramEvent,
                                    kAftertouchEvent, kPitchBendEvent, kSysexEvent};
CMmt8Event GetNewEvent(uint32_t type, uint8_t channel, uint16_t time);
// The event Insert adds after the row: a copy of it, at its time.
CMmt8Event GetInsertedEvent(const CMmt8Part& part, CNoteRef row);

// "2:3:48" → tick, with bars of beatsPerBar beats; "2:3" and "2" start at the beat or bar.
// Empty when the text is no time or lies outside what the device holds; reason says why.
std::optional<uint32_t> ParseBarBeatTick(const std::string& text, uint32_t beatsPerBar,
                                         std::string& reason);
// Pitch bends as the list shows them: -8192..8191, 0 at rest.
int GetBendValue(const CMmt8Event& event);
uint16_t GetBendWord(int value);
