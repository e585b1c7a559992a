/*
 * Turns a part's events into rows of cell text and turns typed cell text back into edits. Reading
 * goes from GetEventRows, which gives references of track and index, to GetEventCellText for each
 * cell. Writing runs in two stages: ParseEventCell checks the text against the event and returns a
 * CEventCellEdit without touching the part, then ApplyEventCellEdit hands that edit to the part's
 * editing functions. Refusals travel as text in the edit and end up in the result's reason. No
 * state is kept between calls, so a row reference is checked against the part before its event is
 * read for display or parsing.
 */
#include "ui/partview/EventList.h"

#include "model/MemoryCompare.h"
#include "model/MidiNames.h"
#include "streams/Format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>

namespace {

constexpr char kTimeForm[] = "Type the time as bar:beat:tick, for instance 2:1:0.";
constexpr char kPastLastTick[] =
    "An event can't lie past tick 65535, the last time the device holds.";
constexpr char kNoteRange[] = "A note is C-2 to G8 (0 to 127).";
// The limit in beats follows from 96 ticks a beat: 682 * 96 + 63 = 65535, the largest length that
// fits 16 bits.
constexpr char kLengthRange[] = "A note is 1 tick to 682 beats 63 ticks (65535 ticks) long.";
// The centre of MIDI's 14-bit bend range of 0 to 16383. Subtracting it gives the signed value
// shown, so 8192 reads as 0.
constexpr int kBendMiddle = 8192;

// Strips spaces and tabs only. A text of nothing else has no first character to keep and gives an
// empty string, which ParseNumber then turns down.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a signed char gives for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number with an optional sign, within a range that keeps it from overflowing.
std::optional<int64_t> ParseNumber(const std::string& text) {
    const std::string t = Trim(text);
    // i is where the digits start: 1 after a sign, else 0. An empty text gives 0, which equals its
    // size and is turned down on the next test, so t[0] is read below only when it exists.
    size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
    // Nine digits reach 999999999 at most, so the sum can't overflow and callers have room to
    // multiply by ticks. Leading zeros count towards the nine. A sign with nothing after it is no
    // number.
    if (i == t.size() || t.size() - i > 9)
        return std::nullopt;
    int64_t value = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(t[k])))
            return std::nullopt;
        value = value * 10 + (t[k] - '0');
    }
    return t[0] == '-' ? -value : value;
}

// Fields split at ':' or '.'.
std::vector<std::string> Fields(const std::string& text) {
    // Starts with one empty field, so the result has at least one and fields[0] can be read
    // unchecked. Each separator opens another: "2:" gives "2" and an empty field, which
    // ParseNumber later refuses.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ':' || c == '.')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Reads a plain number first, then a letter, an optional accidental and an octave. C3 is 60: (3 +
// 2) * 12 + 0. The lowest name is C-2 for 0 and the highest G8 for 127, (8 + 2) * 12 + 7.
std::optional<uint8_t> ParseNoteName(const std::string& text) {
    const std::string t = Lower(Trim(text));
    if (auto number = ParseNumber(t)) {
        if (*number < 0 || *number > 127)
            return std::nullopt;
        return static_cast<uint8_t>(*number);
    }
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // a..g
    if (t.size() < 2 || t[0] < 'a' || t[0] > 'g')
        return std::nullopt;
    int pitch = kSemitones[t[0] - 'a'];
    size_t octaveAt = 1;
    // A 'b' after the letter counts as a flat only if something follows it. "bb2" is B flat, 11 -
    // 1 + 48 = 58, while "bb" falls through and fails for want of an octave.
    if (t[1] == '#' || (t[1] == 'b' && t.size() > 2)) {
        pitch += t[1] == '#' ? 1 : -1;
        octaveAt = 2;
    }
    const auto octave = ParseNumber(t.substr(octaveAt));
    // ParseNumber accepts a plus sign, but an octave written straight after the note as "c+3" is
    // not a note name. A minus is needed for the octaves -2 and -1.
    if (!octave || t[octaveAt] == '+')
        return std::nullopt;
    // The accidental may cross the octave: B#2 is 48 + 12 = 60, the same as C3. At the ends this
    // leaves the range, so Cb-2 (-1) and G#8 (128) are refused.
    const int64_t note = (*octave + 2) * 12 + pitch;
    if (note < 0 || note > 127)
        return std::nullopt;
    return static_cast<uint8_t>(note);
}

// A controller named as the list names it ("Volume (7)", "CC#3"), by its table name or by number.
std::optional<int64_t> ParseController(const std::string& text) {
    std::string t = Trim(text);
    if (auto number = ParseNumber(t))
        return number;
    // The number in the last brackets decides and the name before them is not compared, so "Volume
    // (7)" gives 7 whatever precedes the bracket. With nine characters before the closing one and
    // the bracket at 7, substr(8, 1) takes the "7".
    const auto open = t.rfind('(');
    if (open != std::string::npos && t.back() == ')')
        return ParseNumber(t.substr(open + 1, t.size() - open - 2));
    if (Lower(t).starts_with("cc#"))
        return ParseNumber(t.substr(3));
    t = Lower(t);
    // Without a number the whole name must match, letter case aside; part of a name is not enough.
    for (int c = 0; c < 128; ++c) {
        if (Lower(ControllerName(static_cast<uint8_t>(c))) == t)
            return c;
    }
    return std::nullopt;
}

// A name that starts with "CC#" is shown as it is, others get their number in brackets.
// ParseController reads both forms back, so a cell's own text can be confirmed unchanged.
std::string ControllerText(uint8_t controller) {
    const std::string name = ControllerName(controller);
    if (name.starts_with("CC#"))
        return name;
    return Format("%s (%u)", name.c_str(), unsigned{controller});
}

std::string LengthText(uint32_t ticks) {
    return Format("%u:%u", ticks / kTicksPerBeat, ticks % kTicksPerBeat);
}

// Returns the length in ticks. reason is filled before any check and stays filled on success, so
// it means something only when nothing is returned. A lone number counts beats: "2" is 192 ticks.
std::optional<uint32_t> ParseLength(const std::string& text, std::string& reason) {
    const std::vector<std::string> fields = Fields(text);
    reason = "Type the length as beat:tick, for instance 0:48 or 1:0.";
    if (fields.size() > 2)
        return std::nullopt;
    const auto beats = ParseNumber(fields[0]);
    const auto ticks = fields.size() > 1 ? ParseNumber(fields[1]) : std::optional<int64_t>(0);
    if (!beats || !ticks || *beats < 0)
        return std::nullopt;
    if (*ticks < 0 || *ticks >= kTicksPerBeat) {
        reason = "A beat has 96 ticks: tick 0 to 95.";
        return std::nullopt;
    }
    // "1:48" gives 1 * 96 + 48 = 144. "0:0" falls below 1 tick and "682:64" makes 65536, so both
    // get the range message.
    const int64_t length = *beats * kTicksPerBeat + *ticks;
    if (length < 1 || length > 0xFFFF) {
        reason = kLengthRange;
        return std::nullopt;
    }
    return static_cast<uint32_t>(length);
}

std::optional<uint32_t> ParseKind(const std::string& text) {
    const std::string t = Lower(Trim(text));
    // An empty text is the start of every name and would pick the first kind, so it is refused
    // before the search.
    if (t.empty())
        return std::nullopt;
    // The typed text may be any beginning of a name, and the first match wins, so the order of
    // kEventKinds settles short texts that fit several kinds. The other names below are tried only
    // when none of these match.
    for (uint32_t type : kEventKinds) {
        if (Lower(GetEventKindName(type)).starts_with(t))
            return type;
    }
    static const std::pair<const char*, uint32_t> kOtherNames[] = {
        {"cc", kControlEvent},
        {"control", kControlEvent},
        {"program change", kProgramEvent},
        {"bend", kPitchBendEvent},
        {"touch", kAftertouchEvent},
        {"channel pressure", kAftertouchEvent},
    };
    for (const auto& [name, type] : kOtherNames) {
        if (std::string(name).starts_with(t))
            return type;
    }
    return std::nullopt;
}

// Whether a SysEx packet begins a message rather than going on with the one before: the device
// joins packets at one tick until a slot is left empty, another kind comes or a time is written.
bool StartsMessage(const CMmt8Track& track, uint32_t index) {
    if (index == 0)
        return true;
    const CMmt8Event& e = track.events[index];
    const CMmt8Event& before = track.events[index - 1];
    // A full packet followed at the same tick by one without a written time is one message in two
    // packets. Had the first held only one or two bytes, its empty slot would end the message and
    // the second packet would begin another.
    return before.GetType() != kSysexEvent || e.hasTime || e.time != before.time ||
           before.GetSysexByte(2) == kEmptySysexSlot || before.GetSysexByte(1) == kEmptySysexSlot;
}

CEventCellEdit Refuse(std::string reason) {
    CEventCellEdit edit;
    edit.kind = CEventCellEdit::Refused;
    edit.reason = std::move(reason);
    return edit;
}

// A delta of 0 leaves the kind at None, so retyping what the cell shows changes nothing. The
// callers pass differences of values already checked, which fit 32 bits.
CEventCellEdit Delta(CEventCellEdit::Kind kind, int64_t delta) {
    CEventCellEdit edit;
    if (delta != 0) {
        edit.kind = kind;
        edit.delta = static_cast<int32_t>(delta);
    }
    return edit;
}

// Takes the time and hasTime of the original, so callers can build the event afresh and fill in
// only its data. They must be copied before the comparison, or a difference in time alone would
// count as a change.
CEventCellEdit Replace(const CMmt8Event& original, CMmt8Event event) {
    event.time = original.time;
    event.hasTime = original.hasTime;
    CEventCellEdit edit;
    if (event != original) {
        edit.kind = CEventCellEdit::Replace;
        edit.event = event;
    }
    return edit;
}

// A number of the range, or the refusal that names the range.
std::optional<int64_t> InRange(const std::string& text, int64_t low, int64_t high) {
    const auto number = ParseNumber(text);
    if (!number || *number < low || *number > high)
        return std::nullopt;
    return number;
}

CEventCellEdit ParseValue(const CMmt8Event& e, const std::string& text) {
    const uint8_t channel = e.GetChannel();
    switch (e.GetType()) {
    case kNoteEvent: {
        // Velocity starts at 1 because a MIDI note-on with velocity 0 means note-off.
        const auto v = InRange(text, 1, 127);
        if (!v)
            return Refuse("The velocity is 1 to 127.");
        return Delta(CEventCellEdit::ChangeVelocity, *v - int64_t{e.GetVelocity()});
    }
    case kControlEvent: {
        const auto v = InRange(text, 0, 127);
        if (!v)
            return Refuse("A controller's value is 0 to 127.");
        return Replace(e,
                       CMmt8Event::Control(channel, e.GetController(), static_cast<uint8_t>(*v)));
    }
    case kProgramEvent: {
        const auto v = InRange(text, 1, 128);
        if (!v)
            return Refuse("The program is 1 to 128.");
        // Programs are typed from 1 and stored from 0: "128" is stored as 127.
        return Replace(e, CMmt8Event::Program(channel, static_cast<uint8_t>(*v - 1)));
    }
    case kAftertouchEvent: {
        const auto v = InRange(text, 0, 127);
        if (!v)
            return Refuse("The pressure is 0 to 127.");
        return Replace(e, CMmt8Event::Aftertouch(channel, static_cast<uint8_t>(*v)));
    }
    case kPitchBendEvent: {
        const auto v = InRange(text, -kBendMiddle, kBendMiddle - 1);
        if (!v)
            return Refuse("The pitch bend is -8192 to 8191, 0 at rest.");
        // Compared as shown values, not as stored words. GetBendValue ignores bits 7 and 15, so a
        // word with those set would differ from the one GetBendWord builds and count as an edit
        // though the cell reads the same.
        if (*v == GetBendValue(e))
            return {};
        return Replace(e, CMmt8Event::PitchBend(channel, GetBendWord(static_cast<int>(*v))));
    }
    default: {
        // A packet holds 1 to 3 bytes; the slots it leaves empty end the message.
        std::vector<uint8_t> bytes;
        std::string t = Trim(text);
        // Commas become spaces, so "67, 16" turns into "67", two spaces and "16". The loop skips
        // the empty stretch between the two spaces. find gives npos after the last byte, which min
        // brings back to the text's end.
        std::replace(t.begin(), t.end(), ',', ' ');
        size_t at = 0;
        while (at < t.size()) {
            const size_t end = std::min(t.find(' ', at), t.size());
            if (end > at) {
                const auto b = InRange(t.substr(at, end - at), 0, 127);
                // The count is tested before the byte is added, so a fourth number is refused
                // rather than dropped.
                if (!b || bytes.size() == 3)
                    return Refuse("A SysEx packet holds 1 to 3 bytes of 0 to 127.");
                bytes.push_back(static_cast<uint8_t>(*b));
            }
            at = end + 1;
        }
        if (bytes.empty())
            return Refuse("A SysEx packet holds 1 to 3 bytes of 0 to 127.");
        // Unused slots are marked empty at the end: "67, 16" fills slots 0 and 1 and leaves slot 2
        // empty.
        bytes.resize(3, kEmptySysexSlot);
        return Replace(e, CMmt8Event::Sysex(bytes[0], bytes[1], bytes[2]));
    }
    }
}

} // namespace

const char* GetEventColumnTitle(EventColumn column) {
    // In the order of EventColumn, whose value is the index; a new column needs its title at the
    // same place. kFields in ParseEventCell follows the same order.
    static const char* const kTitles[] = {"Time", "Track", "Kind",  "Channel",
                                          "Name", "Value", "Length"};
    return kTitles[static_cast<int>(column) % kEventColumnCount];
}

std::string GetEventColumnHint(EventColumn column, const CGrid& grid) {
    switch (column) {
    case EventColumn::Time:
        return Format("Bar:beat:tick, %u beats a bar and 96 ticks a beat", grid.beatsPerBar);
    case EventColumn::Kind:
        return "Note, Controller, Program, Aftertouch, Pitch Bend or SysEx";
    case EventColumn::Channel:
        return "The MIDI channel, 1 to 16";
    case EventColumn::Name:
        return "A note's name (60 is C3) or number, a controller's name or number (0 to 121)";
    case EventColumn::Value:
        return "Velocity 1 to 127, a controller's value, program 1 to 128, pressure, pitch bend "
               "-8192 to 8191, or up to 3 SysEx bytes";
    case EventColumn::Length:
        return "A note's length as beats:ticks";
    default:
        return {};
    }
}

std::vector<CNoteRef> GetEventRows(const CMmt8Part& part, uint8_t trackMask) {
    // The tuple's order is the sort order: time, then track, then place in the track. No two keys
    // are equal, so std::sort need not be stable to give the same rows each time.
    std::vector<std::tuple<uint16_t, uint8_t, uint32_t>> keys;
    for (uint8_t t = 0; t < kTrackCount; ++t) {
        if (!(trackMask & (1u << t)))
            continue;
        const auto& events = part.tracks[t].events;
        for (uint32_t i = 0; i < events.size(); ++i)
            keys.emplace_back(events[i].time, t, i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<CNoteRef> rows;
    rows.reserve(keys.size());
    for (const auto& [time, track, index] : keys)
        rows.push_back({track, index});
    return rows;
}

std::string GetEventCellText(const CMmt8Part& part, CNoteRef row, EventColumn column,
                             const CGrid& grid) {
    // A reference to an event that is gone gives empty text rather than a read past the end.
    if (row.track >= kTrackCount || row.index >= part.tracks[row.track].events.size())
        return {};
    const CMmt8Event& e = part.tracks[row.track].events[row.index];
    const uint32_t type = e.GetType();
    switch (column) {
    case EventColumn::Time:
        return BarBeatTick(e.time, grid.beatsPerBar);
    case EventColumn::Track:
        return std::to_string(row.track + 1);
    case EventColumn::Kind:
        return GetEventKindName(type);
    case EventColumn::Channel:
        // Channels are stored from 0 and shown from 1; the mask keeps the result within 1 to 16.
        return type == kSysexEvent ? "" : std::to_string((e.GetChannel() & 0x0F) + 1);
    case EventColumn::Name:
        if (type == kNoteEvent)
            return NoteName(e.GetNote());
        if (type == kControlEvent)
            return ControllerText(e.GetController());
        if (type == kProgramEvent)
            return ProgramName(e.GetProgram());
        // Only a message's first byte can name its maker. In a packet that goes on with a message,
        // slot 0 is plain data, so the cell stays empty.
        if (type == kSysexEvent && StartsMessage(part.tracks[row.track], row.index)) {
            const std::string maker = ManufacturerName(e.GetSysexByte(0));
            return maker == "<unknown>" ? "" : maker;
        }
        return {};
    case EventColumn::Value:
        switch (type) {
        case kNoteEvent:
            return std::to_string(e.GetVelocity());
        case kControlEvent:
            return std::to_string(e.GetValue());
        case kProgramEvent:
            return std::to_string((e.GetProgram() & 0x7F) + 1);
        case kAftertouchEvent:
            return std::to_string(e.GetPressure());
        case kPitchBendEvent:
            return std::to_string(GetBendValue(e));
        default: {
            std::string bytes;
            // Stops at the first empty slot, matching how ParseValue fills them from the front.
            for (int slot = 0; slot < 3 && e.GetSysexByte(slot) != kEmptySysexSlot; ++slot)
                bytes += (slot == 0 ? "" : " ") + std::to_string(e.GetSysexByte(slot));
            return bytes;
        }
        }
    case EventColumn::Length:
        return type == kNoteEvent ? LengthText(e.GetDuration()) : "";
    }
    return {};
}

std::string GetEventCellHint(const CMmt8Part& part, CNoteRef row, EventColumn column) {
    if (column != EventColumn::Channel || row.track >= kTrackCount ||
        row.index >= part.tracks[row.track].events.size())
        return {};
    const CMmt8Track& track = part.tracks[row.track];
    // Only a track channel of 1 to 16 overrides the events' own; for other values there is nothing
    // to point out.
    if (track.channel < 1 || track.channel > 16 || track.events[row.index].GetType() == kSysexEvent)
        return {};
    return Format("Track %u plays every event on channel %u.", row.track + 1,
                  unsigned{track.channel});
}

bool IsEventCellEditable(const CMmt8Event& event, EventColumn column) {
    const uint32_t type = event.GetType();
    switch (column) {
    case EventColumn::Track:
        return false;
    case EventColumn::Channel:
        return type != kSysexEvent;
    // A program's name follows from its number, so it is changed through the Value column.
    case EventColumn::Name:
        return type == kNoteEvent || type == kControlEvent;
    case EventColumn::Length:
        return type == kNoteEvent;
    default:
        return true;
    }
}

CEventCellEdit ParseEventCell(const CMmt8Part& part, CNoteRef row, EventColumn column,
                              const std::string& text, const CGrid& grid) {
    // Must come before the event is referenced below, since the row may have been taken before the
    // part changed.
    if (row.track >= kTrackCount || row.index >= part.tracks[row.track].events.size())
        return Refuse("The event is no longer there.");
    const CMmt8Event& e = part.tracks[row.track].events[row.index];
    if (column == EventColumn::Track)
        return Refuse("An event stays on its track.");
    if (!IsEventCellEditable(e, column)) {
        static const char* const kFields[] = {"time", "track", "kind",  "channel",
                                              "name", "value", "length"};
        return Refuse(Format("%s events have no %s.", GetEventKindName(e.GetType()),
                             kFields[static_cast<int>(column) % kEventColumnCount]));
    }
    const bool isNote = e.GetType() == kNoteEvent;
    switch (column) {
    case EventColumn::Time: {
        std::string reason;
        const auto time = ParseBarBeatTick(text, grid.beatsPerBar, reason);
        if (!time)
            return Refuse(reason);
        // A note's new time becomes a distance for MoveNotes. Other kinds are replaced by a copy
        // with the new time.
        if (isNote)
            return Delta(CEventCellEdit::Move, int64_t{*time} - e.time);
        // Built by hand because Replace would put the old time back. The cast holds since
        // ParseBarBeatTick has already refused times past the last tick.
        CEventCellEdit edit;
        if (*time != e.time) {
            edit.kind = CEventCellEdit::Replace;
            edit.event = e;
            edit.event.time = static_cast<uint16_t>(*time);
        }
        return edit;
    }
    case EventColumn::Kind: {
        const auto type = ParseKind(text);
        if (!type)
            return Refuse(
                "The kind is Note, Controller, Program, Aftertouch, Pitch Bend or SysEx.");
        // Leaves before GetNewEvent, which would otherwise reset the event to its kind's starting
        // values.
        if (*type == e.GetType())
            return {};
        // A SysEx event has no channel to carry over, so the new event starts on the first, stored
        // as 0. Of the old event only channel and time survive a change of kind.
        const uint8_t channel = e.GetType() == kSysexEvent ? 0 : e.GetChannel();
        return Replace(e, GetNewEvent(*type, channel, e.time));
    }
    case EventColumn::Channel: {
        const auto channel = InRange(text, 1, 16);
        if (!channel)
            return Refuse("The channel is 1 to 16.");
        // Compares the channel as the cell shows it, so confirming the text unchanged leaves the
        // stored byte as it is.
        if (*channel == (e.GetChannel() & 0x0F) + 1)
            return {};
        CMmt8Event changed = e;
        changed.SetChannel(static_cast<uint8_t>(*channel - 1));
        return Replace(e, changed);
    }
    case EventColumn::Name: {
        if (isNote) {
            const auto note = ParseNoteName(text);
            if (!note)
                return Refuse(kNoteRange);
            return Delta(CEventCellEdit::Transpose, int64_t{*note} - e.GetNote());
        }
        const auto controller = ParseController(text);
        // ParseController leaves the range open, so it is checked here before the cast to a byte.
        if (!controller || *controller < 0 || *controller > kMaxEncodableController)
            return Refuse(
                Format("The device holds controllers 0 to %u.", unsigned{kMaxEncodableController}));
        return Replace(e, CMmt8Event::Control(e.GetChannel(), static_cast<uint8_t>(*controller),
                                              e.GetValue()));
    }
    case EventColumn::Value:
        return ParseValue(e, text);
    case EventColumn::Length: {
        std::string reason;
        const auto length = ParseLength(text, reason);
        if (!length)
            return Refuse(reason);
        return Delta(CEventCellEdit::ChangeLength, int64_t{*length} - e.GetDuration());
    }
    default:
        return {};
    }
}

CEditResult ApplyEventCellEdit(CMmt8Part& part, CNoteRef row, const CEventCellEdit& edit) {
    // The note edits work on a selection, so the single row is wrapped in one. Replace goes by the
    // row itself, and None returns an empty result without touching the part.
    CNoteSelection one;
    one.Add(row);
    switch (edit.kind) {
    case CEventCellEdit::Refused: {
        CEditResult result;
        result.reason = edit.reason;
        return result;
    }
    case CEventCellEdit::Move:
        return MoveNotes(part, one, edit.delta, 0);
    case CEventCellEdit::Transpose:
        return TransposeNotes(part, one, edit.delta);
    case CEventCellEdit::ChangeLength:
        return ChangeLengths(part, one, edit.delta);
    case CEventCellEdit::ChangeVelocity:
        return ChangeVelocities(part, one, edit.delta);
    case CEventCellEdit::Replace:
        return ReplaceEvent(part, row, edit.event);
    default:
        return {};
    }
}

CEditResult EditEventCell(CMmt8Part& part, CNoteRef row, EventColumn column,
                          const std::string& text, const CGrid& grid) {
    // Parsing finishes before the part is changed, and the edit holds its own copy of the event,
    // so nothing refers to the track while it is being edited.
    return ApplyEventCellEdit(part, row, ParseEventCell(part, row, column, text, grid));
}

CMmt8Event GetNewEvent(uint32_t type, uint8_t channel, uint16_t time) {
    // Serves both as the starting value and as the result for a program or an unlisted type.
    CMmt8Event event = CMmt8Event::Program(channel, 0);
    switch (type) {
    case kNoteEvent:
        event = CMmt8Event::Note(channel, 60, 100, static_cast<uint16_t>(kTicksPerBeat));
        break;
    case kControlEvent:
        event = CMmt8Event::Control(channel, 7, 100);
        break;
    case kAftertouchEvent:
        event = CMmt8Event::Aftertouch(channel, 0);
        break;
    case kPitchBendEvent:
        event = CMmt8Event::PitchBend(channel, GetBendWord(0));
        break;
    case kSysexEvent:
        // Slot 0 holds the byte 0 and the other two are empty, so the Value cell reads "0".
        event = CMmt8Event::Sysex(0, kEmptySysexSlot, kEmptySysexSlot);
        break;
    default:
        break;
    }
    event.time = time;
    return event;
}

CMmt8Event GetInsertedEvent(const CMmt8Part& part, CNoteRef row) {
    // A track beyond the last wraps round, while an index past the track's events makes at() throw
    // std::out_of_range. Callers must pass a row that exists.
    CMmt8Event event = part.tracks[row.track % kTrackCount].events.at(row.index);
    // The copy shares its original's tick and has no written time of its own. A SysEx copy after a
    // full packet therefore goes on with that message, as StartsMessage sees it.
    event.hasTime = false;
    return event;
}

std::optional<uint32_t> ParseBarBeatTick(const std::string& text, uint32_t beatsPerBar,
                                         std::string& reason) {
    // A grid of 0 beats a bar is treated as 1, so that bars still advance the time.
    const uint32_t barBeats = std::max(beatsPerBar, 1u);
    const std::vector<std::string> fields = Fields(text);
    // Set ahead of the checks as the answer to malformed text; later checks replace it and success
    // clears it.
    reason = kTimeForm;
    if (fields.size() > 3)
        return std::nullopt;
    // Fields left out keep these: beat 1 and tick 0. In bars of 4 beats "2" means 2:1:0, tick 384.
    std::array<int64_t, 3> values{1, 1, 0};
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto value = ParseNumber(fields[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    const auto [bar, beat, tick] = values;
    if (bar < 1) {
        reason = "Bars count from 1.";
        return std::nullopt;
    }
    // A beat beyond the bar is refused, not carried into the next bar.
    if (beat < 1 || beat > barBeats) {
        reason = barBeats == 1
                     ? "A bar has 1 beat here: beat 1."
                     : Format("A bar has %u beats here: beat 1 to %u.", barBeats, barBeats);
        return std::nullopt;
    }
    if (tick < 0 || tick >= kTicksPerBeat) {
        reason = "A beat has 96 ticks: tick 0 to 95.";
        return std::nullopt;
    }
    // Bars and beats count from 1, ticks from 0. "2:3:48" in bars of 4 beats is (1 * 4 + 3 - 1) *
    // 96 + 48 = 624.
    const int64_t time = ((bar - 1) * barBeats + beat - 1) * kTicksPerBeat + tick;
    if (time > kLastTick) {
        reason = kPastLastTick;
        return std::nullopt;
    }
    reason.clear();
    return static_cast<uint32_t>(time);
}

int GetBendValue(const CMmt8Event& event) {
    const uint16_t word = event.GetBend();
    // The word keeps the upper seven bits in its high byte and the lower seven in its low byte.
    // 0x4000 gives 64 * 128 - 8192 = 0, the bend at rest.
    return ((word >> 8 & 0x7F) << 7 | (word & 0x7F)) - kBendMiddle;
}

// The reverse of GetBendValue: 100 becomes 8292, which is 64 * 128 + 100, so the word is 0x4064.
uint16_t GetBendWord(int value) {
    // Values outside -8192 to 8191 are held at the nearest end, which keeps each half within seven
    // bits.
    const int midi = std::clamp(value + kBendMiddle, 0, 2 * kBendMiddle - 1);
    return static_cast<uint16_t>((midi >> 7) << 8 | (midi & 0x7F));
}
