/*
 * Changes the notes and events of a part, or refuses with a reason and leaves it as it was. The
 * edits of selected notes, except deleting, share ChangeNotes, which tries a change on copies
 * before it writes any back. Adding, removing or retiming events goes through Place, which merges
 * by time, rewrites the hasTime flags and reports where each event ended up; those indexes become
 * the selection in the result. ApplyPartEdit maps a CPartEdit, such as GetKeyEdit builds from a
 * key, to one of these functions.
 */
#include "ui/partview/PartEdits.h"

#include "model/MidiNames.h"
#include "streams/Format.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr uint8_t kDrawVelocity = 100;
constexpr char kNoneSelected[] = "No notes are selected.";
constexpr char kPastLastTick[] =
    "The notes can't reach past tick 65535, the last time the device holds.";
constexpr char kEmptyPart[] = "The part is empty: give it a beat count first.";

// "Move Note", "Move 12 Notes"; a name without a count stays as it is ("Change Length").
struct EditName {
    const char* verb;
    bool counted = true;

    std::string For(size_t count) const {
        if (!counted)
            return verb;
        return count == 1 ? Format("%s Note", verb) : Format("%s %zu Notes", verb, count);
    }
};

CEditResult Refused(std::string reason) {
    CEditResult result;
    result.reason = std::move(reason);
    return result;
}

// The selection's indexes that are notes of the part.
CNoteSelection NotesOnly(const CMmt8Part& part, const CNoteSelection& selection) {
    // The caller's selection may hold stale indexes or events of other types. After this filter
    // each index left can be used on the part's events without a further check.
    CNoteSelection notes = selection;
    notes.KeepNotesOf(part);
    return notes;
}

// Each event's time is written only where it differs from the one before: a timed event at the
// time of the event before it ends the track's playback on the device.
void MarkTimes(std::vector<CMmt8Event>& events) {
    // The comparison with the neighbour needs the events in time order already. Times 0, 0, 96
    // give true, false, true.
    for (size_t i = 0; i < events.size(); ++i)
        events[i].hasTime = i == 0 || events[i].time != events[i - 1].time;
}

// The track's events with those at the taken indexes (ascending) replaced by placed, each put
// by its time behind the events already there. Returns the new index of every old event left in
// place (taken ones get none) and then of every placed one.
std::vector<uint32_t> Place(std::vector<CMmt8Event>& events, const std::vector<uint32_t>& taken,
                            std::vector<CMmt8Event> placed) {
    // The largest 32-bit value marks old events that were taken out, so a caller must not use such
    // an entry as an index.
    constexpr uint32_t kGone = ~uint32_t{0};
    // A stable sort keeps placed events of equal time in the order given. The indexes returned for
    // placed events follow this sorted order, not the order in which the caller passed them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const CMmt8Event& a, const CMmt8Event& b) { return a.time < b.time; });
    std::vector<CMmt8Event> merged;
    merged.reserve(events.size() - taken.size() + placed.size());
    // The first events.size() entries answer for the old events, the rest for the placed ones.
    std::vector<uint32_t> indexes(events.size() + placed.size(), kGone);
    size_t next = 0;
    size_t p = 0;
    // The loop runs one step past the last event so that placed events later than all others still
    // get in. With old times 0, 96, 192, index 1 taken and one event placed at 192, the result is
    // 0, 192, 192 and the indexes are 0, kGone, 1, 2.
    for (uint32_t i = 0; i <= events.size(); ++i) {
        // A single cursor walks taken, so an index out of order or repeated would never match. An
        // index equal to events.size() would skip the last step and lose the placed events still
        // waiting.
        const bool isTaken = next < taken.size() && taken[next] == i;
        if (isTaken) {
            ++next;
            continue;
        }
        // Placed events go in front of the first event left that lies later.
        while (p < placed.size() && (i == events.size() || events[i].time > placed[p].time)) {
            indexes[events.size() + p] = static_cast<uint32_t>(merged.size());
            merged.push_back(placed[p++]);
        }
        if (i < events.size()) {
            indexes[i] = static_cast<uint32_t>(merged.size());
            merged.push_back(events[i]);
        }
    }
    // The flags are worked out again after the merge, because taking out the first of several
    // events at one time leaves the next one to carry that time.
    MarkTimes(merged);
    events = std::move(merged);
    return indexes;
}

// The new indexes of the placed events, from what Place returns.
std::vector<uint32_t> PlacedIndexes(const std::vector<uint32_t>& indexes, size_t placedCount) {
    // Place puts the entries of placed events at the tail. They come out ascending, since it
    // merged them in time order.
    return {indexes.end() - static_cast<std::ptrdiff_t>(placedCount), indexes.end()};
}

// A change of each selected note, or the reason it cannot be made.
using NoteChange = std::function<std::optional<std::string>(CMmt8Event&)>;

// Runs change on copies of the selected notes; only when every one is accepted and at least one
// differs is the part changed. A note that keeps its time keeps its place among the events.
CEditResult ChangeNotes(CMmt8Part& part, const CNoteSelection& selection, EditName name,
                        const std::string& unchanged, const NoteChange& change) {
    const CNoteSelection notes = NotesOnly(part, selection);
    if (notes.IsEmpty())
        return Refused(kNoneSelected);
    // The first pass only collects results, so a refusal on a late note leaves the part untouched.
    // Entry k of changed[t] belongs to entry k of notes.tracks[t], which the second pass relies
    // on.
    std::array<std::vector<CMmt8Event>, kTrackCount> changed;
    bool any = false;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        for (uint32_t i : notes.tracks[t]) {
            const CMmt8Event& original = part.tracks[t].events[i];
            CMmt8Event note = original;
            if (auto reason = change(note))
                return Refused(*reason);
            // hasTime depends on the event's place in the track, not on the note's values. Putting
            // it back keeps a rebuilt note from counting as different through the flag alone.
            note.hasTime = original.hasTime;
            any |= note != original;
            changed[t].push_back(note);
        }
    }
    if (!any)
        return Refused(unchanged);
    // The count covers every selected note, including those that came through the change with the
    // same values.
    CEditResult result{true, name.For(notes.Count()), "", {}};
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        auto& events = part.tracks[t].events;
        std::vector<uint32_t> stay;
        std::vector<uint32_t> moved;
        std::vector<CMmt8Event> placed;
        for (size_t k = 0; k < notes.tracks[t].size(); ++k) {
            const uint32_t i = notes.tracks[t][k];
            // Nothing is removed inside this loop, so the old indexes stay valid until Place runs.
            // The selection is ascending, and so moved comes out in the order Place needs.
            if (changed[t][k].time == events[i].time) {
                events[i] = changed[t][k];
                stay.push_back(i);
            } else {
                moved.push_back(i);
                placed.push_back(changed[t][k]);
            }
        }
        if (notes.tracks[t].empty())
            continue;
        // The size is read before the vector is moved into Place, as its contents can't be relied
        // on afterwards.
        const size_t placedCount = placed.size();
        const std::vector<uint32_t> indexes = Place(events, moved, std::move(placed));
        auto& now = result.selection.tracks[t];
        // A note that stayed can still get a new index when another one moves across it: if event
        // 0 moves behind event 1, index 1 becomes 0.
        for (uint32_t i : stay)
            now.push_back(indexes[i]);
        const auto placedNow = PlacedIndexes(indexes, placedCount);
        now.insert(now.end(), placedNow.begin(), placedNow.end());
        // Notes that stayed and notes that moved can interleave, while the searches in
        // CNoteSelection need one ascending list.
        std::sort(now.begin(), now.end());
    }
    return result;
}

// The time comes in as 64 bits so that a start plus an offset can't wrap before both limits are
// tested. Only then is it narrowed to the 16 bits of the event.
std::optional<std::string> MoveTime(CMmt8Event& note, int64_t time) {
    if (time < 0)
        return std::string("The notes can't move before the part's start.");
    if (time > kLastTick)
        return std::string(kPastLastTick);
    note.time = static_cast<uint16_t>(time);
    return std::nullopt;
}

std::optional<std::string> MovePitch(CMmt8Event& note, int64_t pitch) {
    if (pitch < 0 || pitch > 127)
        return Format("The notes can't go %s %s.", pitch < 0 ? "below" : "above",
                      NoteName(pitch < 0 ? 0 : 127));
    // The note is built anew from channel, pitch, velocity and duration. Its time is not among
    // these, so the caller has to put it back.
    note = CMmt8Event::Note(note.GetChannel(), static_cast<uint8_t>(pitch), note.GetVelocity(),
                            note.GetDuration());
    return std::nullopt;
}

CEditResult Shift(CMmt8Part& part, const CNoteSelection& selection, int32_t ticks,
                  int32_t semitones, const char* verb) {
    // The empty text means that a move by nothing is refused without a reason to show.
    return ChangeNotes(part, selection, {verb}, "", [&](CMmt8Event& note) {
        // The time is saved because MovePitch rebuilds the note without it, and MoveTime then
        // starts from the saved value. A note at tick 96 and pitch 60, shifted by -96 ticks and 12
        // semitones, ends at tick 0 and pitch 72.
        const uint16_t time = note.time;
        auto reason = MovePitch(note, int64_t{note.GetNote()} + semitones);
        note.time = time;
        if (!reason)
            reason = MoveTime(note, int64_t{time} + ticks);
        return reason;
    });
}

} // namespace

CEditResult MoveNotes(CMmt8Part& part, const CNoteSelection& selection, int32_t ticks,
                      int32_t semitones) {
    return Shift(part, selection, ticks, semitones, "Move");
}

CEditResult TransposeNotes(CMmt8Part& part, const CNoteSelection& selection, int32_t semitones) {
    return Shift(part, selection, 0, semitones, "Transpose");
}

CEditResult ChangeLengths(CMmt8Part& part, const CNoteSelection& selection, int32_t ticks) {
    return ChangeNotes(part, selection, {"Change Length", false}, "", [&](CMmt8Event& note) {
        // One note outside the limits refuses the change for all of them: lengths 24 and 96 with
        // -24 ticks would give 0 and 72, so neither is changed.
        const int64_t length = int64_t{note.GetDuration()} + ticks;
        if (length < 1)
            return std::optional<std::string>("A note can't be shorter than 1 tick.");
        if (length > 0xFFFF)
            return std::optional<std::string>("A note can't be longer than 65535 ticks.");
        note.SetDuration(static_cast<uint16_t>(length));
        return std::optional<std::string>();
    });
}

CEditResult ChangeVelocities(CMmt8Part& part, const CNoteSelection& selection, int32_t delta) {
    return ChangeNotes(part, selection, {"Change Velocity", false},
                       "The velocity stays between 1 and 127.", [&](CMmt8Event& note) {
                           // Each velocity is clamped on its own, so the distance between notes
                           // can shrink at the limits: 120 and 100 raised by 10 become 127 and
                           // 110. The edit is refused only when no selected note differs
                           // afterwards.
                           const auto velocity = static_cast<uint8_t>(
                               std::clamp<int64_t>(int64_t{note.GetVelocity()} + delta, 1, 127));
                           const uint16_t time = note.time;
                           note = CMmt8Event::Note(note.GetChannel(), note.GetNote(), velocity,
                                                   note.GetDuration());
                           note.time = time;
                           return std::optional<std::string>();
                       });
}

CEditResult QuantizeNotes(CMmt8Part& part, const CNoteSelection& selection, const CGrid& grid) {
    return ChangeNotes(part, selection, {"Quantize"}, "The notes already lie on the grid.",
                       [&](CMmt8Event& note) {
                           // Only the start is snapped; the duration stays, so the note's end
                           // shifts by the same amount. Several notes may land on one tick, where
                           // Place leaves hasTime set on the first event only.
                           note.time = static_cast<uint16_t>(grid.Snap(note.time));
                           return std::optional<std::string>();
                       });
}

CEditResult DeleteNotes(CMmt8Part& part, const CNoteSelection& selection) {
    const CNoteSelection notes = NotesOnly(part, selection);
    if (notes.IsEmpty())
        return Refused(kNoneSelected);
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        // With nothing to put in, Place just removes the taken notes and sets the flags of the
        // events that remain.
        if (!notes.tracks[t].empty())
            Place(part.tracks[t].events, notes.tracks[t], {});
    }
    // The selection in the result stays empty, as the deleted notes have no index any more.
    return {true, EditName{"Delete"}.For(notes.Count()), "", {}};
}

CEditResult DrawNote(CMmt8Part& part, uint32_t track, uint32_t time, uint8_t pitch,
                     uint32_t length) {
    if (track >= kTrackCount)
        return Refused("Select a track in the list to draw on.");
    if (part.IsEmpty())
        return Refused(kEmptyPart);
    if (time > kLastTick)
        return Refused(kPastLastTick);
    if (pitch > 127 || length < 1 || length > 0xFFFF)
        return Refused("A note holds pitches C-2 to G8 and lengths of 1 to 65535 ticks.");
    CMmt8Track& target = part.tracks[track];
    // On the track's own channel, else on the channel of its first note.
    uint8_t channel = target.channel != 0 ? static_cast<uint8_t>(target.channel - 1) : 0;
    // A track channel of 0 stands for none set; other values lie one above the channel stored in
    // events, so 10 gives 9. A track with neither a channel nor a note uses event channel 0.
    if (target.channel == 0) {
        const auto note =
            std::find_if(target.events.begin(), target.events.end(),
                         [](const CMmt8Event& e) { return e.GetType() == kNoteEvent; });
        // The mask keeps the low four bits, the range of a MIDI channel.
        if (note != target.events.end())
            channel = note->GetChannel() & 0x0F;
    }
    CMmt8Event note =
        CMmt8Event::Note(channel, pitch, kDrawVelocity, static_cast<uint16_t>(length));
    note.time = static_cast<uint16_t>(time);
    CEditResult result{true, "Draw Note", "", {}};
    result.selection.tracks[track] = PlacedIndexes(Place(target.events, {}, {note}), 1);
    return result;
}

CEditResult PasteNotes(CMmt8Part& part, const NoteClip& clip, uint32_t time) {
    size_t count = 0;
    for (const auto& notes : clip) {
        count += notes.size();
        for (const CMmt8Event& note : notes) {
            // All notes are tested before the first one is written, so a single late note refuses
            // the whole paste. The 64-bit sum can't wrap: time 65000 and a note at 600 give 65600,
            // which is past the last tick.
            if (uint64_t{time} + note.time > kLastTick)
                return Refused(kPastLastTick);
        }
    }
    if (count == 0)
        return Refused("The clipboard holds no notes.");
    if (part.IsEmpty())
        return Refused(kEmptyPart);
    CEditResult result{true, EditName{"Paste"}.For(count), "", {}};
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        // The times are shifted on a copy, so the clip keeps its relative times and can be pasted
        // again.
        std::vector<CMmt8Event> placed = clip[t];
        for (CMmt8Event& note : placed)
            note.time = static_cast<uint16_t>(note.time + time);
        const size_t placedCount = placed.size();
        if (placedCount != 0) {
            result.selection.tracks[t] =
                PlacedIndexes(Place(part.tracks[t].events, {}, std::move(placed)), placedCount);
        }
    }
    return result;
}

CEditResult FitPartToNotes(CMmt8Part& part) {
    uint32_t end = 0;
    uint32_t latestStart = 0;
    bool any = false;
    for (const CMmt8Track& track : part.tracks) {
        for (const CMmt8Event& e : track.events) {
            // Events without a length, and notes of length 0, count as one tick so that the beat
            // they start in is included. An event exactly at kTicksPerBeat ends one tick later,
            // which the division below rounds up to 2 beats.
            const uint32_t length =
                e.GetType() == kNoteEvent ? std::max<uint32_t>(e.GetDuration(), 1) : 1;
            end = std::max(end, e.time + length);
            latestStart = std::max<uint32_t>(latestStart, e.time);
            any = true;
        }
    }
    if (!any)
        return Refused("The part has no notes to fit.");
    // Starts are tested apart from ends: an event that starts outside the longest part fits in no
    // beat count, whereas a long note may ring past it and the beats are simply capped.
    if (latestStart >= kMaxBeats * kTicksPerBeat)
        return Refused("An event lies past beat 682, the longest part the device holds.");
    // Notes that still reach past 682 beats stay as they are.
    const uint32_t beats = std::min((end + kTicksPerBeat - 1) / kTicksPerBeat, kMaxBeats);
    if (beats == part.beatCount)
        return Refused("The part already fits its notes.");
    part.beatCount = beats;
    return {true, "Fit Part to Notes", "", {}};
}

const char* GetEventKindName(uint32_t type) {
    switch (type) {
    case kNoteEvent:
        return "Note";
    case kControlEvent:
        return "Controller";
    case kProgramEvent:
        return "Program";
    case kAftertouchEvent:
        return "Aftertouch";
    case kPitchBendEvent:
        return "Pitch Bend";
    default:
        return "SysEx";
    }
}

std::string CheckEvent(const CMmt8Event& event) {
    // This test applies to every type of event; the ones after it read fields that belong to
    // notes.
    if (!event.IsEncodable())
        return Format("The device holds controllers 0 to %u.", unsigned{kMaxEncodableController});
    if (event.GetType() == kNoteEvent) {
        if (event.GetNote() > 127)
            return "A note is C-2 to G8 (0 to 127).";
        if (event.GetVelocity() < 1 || event.GetVelocity() > 127)
            return "The velocity is 1 to 127.";
        if (event.GetDuration() < 1)
            return "A note can't be shorter than 1 tick.";
    }
    return {};
}

CEditResult ReplaceEvent(CMmt8Part& part, CNoteRef ref, const CMmt8Event& event) {
    // The reference may be older than the last change of the part, so both its track and its index
    // are checked before use.
    if (ref.track >= kTrackCount || ref.index >= part.tracks[ref.track].events.size())
        return Refused("The event is no longer there.");
    if (auto reason = CheckEvent(event); !reason.empty())
        return Refused(reason);
    auto& events = part.tracks[ref.track].events;
    CMmt8Event original = events[ref.index];
    CMmt8Event changed = event;
    // The flag follows from the event's place, so the caller's value is ignored. Otherwise an
    // event that differs in nothing else would not be recognised as unchanged.
    changed.hasTime = original.hasTime;
    if (changed == original)
        return Refused("");
    const char* kind = GetEventKindName(changed.GetType());
    // With the new time copied in, original differs from changed only if something besides the
    // time does, which tells "Move" from "Change". The old time is therefore read from events
    // further down, not from original.
    original.time = changed.time;
    CEditResult result{
        true, Format("%s %s", original == changed ? "Move" : "Change", kind), "", {}};
    if (changed.time == events[ref.index].time) {
        events[ref.index] = changed;
        result.selection.tracks[ref.track] = {ref.index};
    } else {
        result.selection.tracks[ref.track] =
            PlacedIndexes(Place(events, {ref.index}, {changed}), 1);
    }
    return result;
}

CEditResult InsertEvent(CMmt8Part& part, uint32_t track, const CMmt8Event& event) {
    if (track >= kTrackCount)
        return Refused("Select a track in the list to insert on.");
    if (part.IsEmpty())
        return Refused(kEmptyPart);
    if (auto reason = CheckEvent(event); !reason.empty())
        return Refused(reason);
    CEditResult result{true, Format("Insert %s", GetEventKindName(event.GetType())), "", {}};
    // The incoming hasTime doesn't matter, because Place sets it from the neighbours after the
    // merge.
    result.selection.tracks[track] =
        PlacedIndexes(Place(part.tracks[track].events, {}, {event}), 1);
    return result;
}

CEditResult DeleteEvents(CMmt8Part& part, const CNoteSelection& events) {
    size_t count = 0;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        std::vector<uint32_t> taken = events.tracks[t];
        // Events of any type may go, so only the range is checked here, unlike in DeleteNotes.
        // Tracks are changed while counting, yet a count of 0 still means that none was touched.
        std::erase_if(taken, [&](uint32_t i) { return i >= part.tracks[t].events.size(); });
        count += taken.size();
        if (!taken.empty())
            Place(part.tracks[t].events, taken, {});
    }
    if (count == 0)
        return Refused("No events are selected.");
    return {true, count == 1 ? "Delete Event" : Format("Delete %zu Events", count), "", {}};
}

NoteClip CopyNotes(const CMmt8Part& part, const CNoteSelection& selection) {
    const CNoteSelection notes = NotesOnly(part, selection);
    NoteClip clip;
    // Starting from the largest 16-bit value lets any note lower it. With no notes the clip is
    // empty and nothing is subtracted.
    uint16_t earliest = 0xFFFF;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        for (uint32_t i : notes.tracks[t]) {
            clip[t].push_back(part.tracks[t].events[i]);
            earliest = std::min(earliest, part.tracks[t].events[i].time);
        }
    }
    for (auto& track : clip) {
        // One origin serves all tracks, so the notes keep their distance across them: starts at 96
        // and 144 on two tracks become 0 and 48.
        for (CMmt8Event& note : track)
            note.time = static_cast<uint16_t>(note.time - earliest);
    }
    return clip;
}

// Stops at the first problem it meets, going track by track, and counts tracks and events from 1
// in the text.
std::string CheckPartForDevice(const CMmt8Part& part) {
    if (part.beatCount > kMaxBeats)
        return Format("The part is %u beats long; the device holds 682.", part.beatCount);
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        const auto& events = part.tracks[t].events;
        for (size_t i = 0; i < events.size(); ++i) {
            const CMmt8Event& e = events[i];
            if (!e.IsEncodable())
                return Format("Track %u: event %zu has no form in the device's encoding.", t + 1,
                              i + 1);
            if (e.GetType() == kNoteEvent && e.GetVelocity() > 127)
                return Format("Track %u: note %zu has velocity %u.", t + 1, i + 1,
                              unsigned{e.GetVelocity()});
            if (i == 0)
                continue;
            if (e.time < events[i - 1].time)
                return Format("Track %u: event %zu lies before the one before it.", t + 1, i + 1);
            // Events may share a time as long as the later one doesn't have hasTime set, which is
            // the form MarkTimes produces.
            if (e.hasTime && e.time == events[i - 1].time)
                return Format("Track %u: event %zu repeats the time of the one before it.", t + 1,
                              i + 1);
        }
    }
    return {};
}

CEditResult ApplyPartEdit(CMmt8Part& part, const CNoteSelection& selection, const CPartEdit& edit,
                          const CGrid& grid) {
    switch (edit.kind) {
    case CPartEdit::Move:
        return MoveNotes(part, selection, edit.ticks, edit.semitones);
    case CPartEdit::ChangeLength:
        return ChangeLengths(part, selection, edit.ticks);
    case CPartEdit::ChangeVelocity:
        return ChangeVelocities(part, selection, edit.velocity);
    case CPartEdit::Delete:
        return DeleteNotes(part, selection);
    case CPartEdit::Quantize:
        return QuantizeNotes(part, selection, grid);
    case CPartEdit::Draw:
        return DrawNote(part, edit.track, edit.time, edit.pitch, edit.length);
    // An edit of kind None ends here with kept false and no reason, and the part is not touched.
    default:
        return {};
    }
}

CPartEdit GetKeyEdit(PartViewKey key, bool shift, const CGrid& grid) {
    // The step is made signed so that Left can negate it.
    const auto step = static_cast<int32_t>(grid.StepTicks());
    CPartEdit edit;
    switch (key) {
    case PartViewKey::Left:
    case PartViewKey::Right:
        edit.kind = shift ? CPartEdit::ChangeLength : CPartEdit::Move;
        edit.ticks = key == PartViewKey::Left ? -step : step;
        break;
    case PartViewKey::Up:
    case PartViewKey::Down:
        edit.kind = CPartEdit::Move;
        // Shift+Down gives 12 * -1, an octave down; Up alone gives 1.
        edit.semitones = (shift ? 12 : 1) * (key == PartViewKey::Up ? 1 : -1);
        break;
    case PartViewKey::Delete:
        edit.kind = CPartEdit::Delete;
        break;
    case PartViewKey::Quantize:
        edit.kind = CPartEdit::Quantize;
        break;
    }
    return edit;
}

CPartEdit GetVelocityWheelEdit(int notches) {
    CPartEdit edit;
    // Without a notch the kind stays None, so ApplyPartEdit does nothing with the result.
    if (notches != 0) {
        edit.kind = CPartEdit::ChangeVelocity;
        edit.velocity = notches;
    }
    return edit;
}
