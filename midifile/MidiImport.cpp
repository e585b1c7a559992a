/*
 * Turns the tracks of a Standard MIDI File into device events and writes them into parts of a
 * document. SetImportTargets chooses the target parts, track mask and song, and LoadFile then
 * reads the file and deals out device tracks; the default assignment reads trackMask, so the mask
 * has to be set first or AssignTicked run again. RunImport has ConvertTrack build one image in
 * device ticks, which CopySegment and CopyRest cut into the target parts, at the markers when
 * there are several parts. A format-2 file goes through ImportPatterns instead, with an image for
 * each pattern. Along the way the counts of ImportCounts grow, and NoteCounts turns them into the
 * lines of leftOut.
 */
#include "midifile/MidiImport.h"

#include "model/Latin1.h"
#include "streams/Format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <optional>
#include <span>
#include <unordered_map>

namespace {

// The casts to unsigned char matter: std::isspace is undefined for negative values, which a plain
// char above 0x7F can be.
std::string Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// The device's parts end at beat 682: events from there on are left out.
constexpr uint16_t kMaxTime = kMaxBeats * kTicksPerBeat;
const char* const kAfterTheEnd = "after beat 682";
// The report texts spell out 682 themselves, so a changed kMaxBeats has to stop the build until
// they are changed too. 682 * 96 = 65472 is also the most whole beats a 16-bit time can hold: 683
// would give 65568.
static_assert(kMaxBeats == 682);

// ConvertTrack gives no event an earlier time than the one before it.
constexpr bool kImageInTimeOrder = true;

// A message whose length is a multiple of three leaves no empty slot in its last packet, so
// nothing in the packets marks its end. Six bytes fill two packets, while five leave the last slot
// empty.
bool EndsOnFullPacket(const CMmt8Event& event) {
    return event.GetType() == kSysexEvent && event.GetSysexByte(2) != kEmptySysexSlot;
}

// Controllers 122..127 are channel mode messages: the device's encoding has no form for them.
constexpr uint8_t kFirstModeController = 122;
// They end every note of their channel.
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

} // namespace

// Both num and den must be nonzero, as the code divides by each of them.
uint32_t ScaleTicks(uint64_t ticks, uint64_t num, uint64_t den) {
    // Beyond this ticks * num overflows, and every scale gives more than 32 bits.
    if (ticks > UINT64_MAX / num)
        return 0xFFFFFFFFu;
    const uint64_t scaled = ticks * num;
    uint64_t q = scaled / den;
    // Comparing the doubled remainder keeps the rounding in integers. With num 96 and den 960, 5
    // ticks give 480 / 960, an exact half, and stay at 0; 6 ticks give 576 / 960 and become 1.
    if ((scaled % den) * 2 > den)
        ++q;
    // Too large a result saturates instead of wrapping, so a far event still compares as later
    // than the part's end.
    return q > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(q);
}

uint32_t TicksToDeviceTime(uint64_t ticks, uint16_t division) {
    return ScaleTicks(ticks, kTicksPerBeat, division == 0 ? 120 : division);
}

std::optional<CSmpteTiming> GetSmpteTiming(uint16_t division) {
    // For 0xE728 the high byte 0xE7 is -25 as a signed byte, which gives 25 frames a second, and
    // the low byte 0x28 gives 40 ticks a frame.
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    const uint32_t ticksPerFrame = division & 0xFF;
    // Zero ticks a frame must be refused here: it would make the denominator in GetTimeBase zero.
    if ((division & 0x8000) == 0 || framesPerSecond <= 0 || ticksPerFrame == 0)
        return std::nullopt;
    return CSmpteTiming{static_cast<uint32_t>(framesPerSecond), ticksPerFrame};
}

// A file timed in beats needs no tempo, since both sides count ticks of a beat. For a file timed
// in frames the tempo has to turn seconds into beats.
CTimeBase CMidiImport::GetTimeBase() const {
    const uint16_t division = midiFile.GetDivision();
    const auto smpte = GetSmpteTiming(division);
    if (!smpte)
        return {kTicksPerBeat, division == 0 ? 120u : division};
    // Seconds at the song's tempo: 29 frames a second stands for 30000/1001 (drop frame).
    const bool drop = smpte->framesPerSecond == 29;
    // Device ticks are seconds * tempo / 60 * 96, kept as one fraction so that nothing is rounded
    // early. At 25 frames, 40 ticks a frame and 120 BPM it is 11520 / 60000, so the 1000 ticks of
    // one second become 192, or two beats.
    return {uint64_t{kTicksPerBeat} * GetSongTempo() * (drop ? 1001 : 1),
            uint64_t{60} * smpte->ticksPerFrame * (drop ? 30000 : smpte->framesPerSecond)};
}

// The tempo passes through a scratch song to come out as SetTempo stores it. The frame conversion,
// the report and SetTargetSong thereby work with the same value.
uint32_t CMidiImport::GetSongTempo() const {
    CMmt8Song song;
    song.SetTempo(midiFile.GetTempoBpm() & 0xFFFF);
    return song.tempo;
}

// The number in a default name is the entry's place in the list, named entries included: a blank
// text after two named markers becomes "Marker 3". It follows the order of adding, because
// BuildMarkerList sorts afterwards.
void CImportMarkerList::AddMarker(uint16_t time, std::string_view text) {
    std::string name = Trim(Utf8ToDeviceText(text));
    if (name.empty())
        name = Format("Marker %u", static_cast<unsigned>(entries.size() + 1));
    entries.push_back({time, std::move(name)});
}

// The sum is taken in 64 bits and clamped, so a marker ahead of the shifted start lands on 0
// instead of wrapping. With offset -192, times 96 and 288 become 0 and 96. Sorted entries stay
// sorted, though several may now share time 0.
void CImportMarkerList::ShiftMarkers(int32_t offset) {
    for (Entry& entry : entries)
        entry.time =
            static_cast<uint16_t>(std::clamp<int64_t>(int64_t{entry.time} + offset, 0, 0xFFFF));
}

// The order of first mention is kept because RunImport fills the parts in that order: steps with
// parts 4, 7, 4 give the targets 4, 7.
void CMidiImport::AddTargetPart(uint32_t part) {
    const auto number = static_cast<uint8_t>(part);
    if (std::find(targetParts.begin(), targetParts.end(), number) == targetParts.end())
        targetParts.push_back(number);
}

// A failed load does not end the method early: the tracks that were read are still ticked and
// assigned, and the message alone decides the result.
bool CMidiImport::LoadFile(const std::string& path, std::string& message) {
    midiFile.Clear();
    fileName = path;
    const CMidiReadResult result = midiFile.Load(path);
    // The format is taken before Explode, and the ticks are set after it, so that ticked has one
    // entry for each track the file ends up with.
    fileFormat = midiFile.GetFormat();
    if (explodeType0)
        midiFile.Explode();
    ticked.clear();
    for (const auto& track : midiFile.tracks)
        ticked.push_back(IsTrackTicked(*track, importSysex));
    AssignTicked();
    message = result.message;
    return message.empty();
}

void CMidiImport::AssignTicked() {
    // The leading :: is needed, since the member function of the same name hides the free one.
    if (fileFormat != 2) {
        ::AssignTracks(midiFile, ticked, trackMask);
        return;
    }
    // Each pattern goes to a part of its own, on the first of the tracks the import replaces.
    const uint32_t first = trackMask == 0 ? 0 : std::countr_zero(uint32_t{trackMask}) + 1;
    // The first track is counted from 1: mask 0b00001100 has two trailing zero bits and gives 3.
    // An empty mask gives 0, which leaves the patterns unassigned.
    for (size_t i = 0; i < midiFile.tracks.size(); ++i)
        midiFile.tracks[i]->deviceTrack = i < ticked.size() && ticked[i] ? first : 0;
}

// The first loop only checks and the changes start after it, so a refused assignment leaves the
// old one as it was.
bool CMidiImport::AssignTracks(std::span<const CTrackAssignment> assignment, std::string& message) {
    uint32_t used = 0; // bit d - 1: device track d is taken
    for (const CTrackAssignment& a : assignment) {
        if (a.fileTrack == 0 || a.fileTrack > midiFile.GetTrackCount()) {
            message = Format("The file has no track %u.\n", a.fileTrack);
            return false;
        }
        if (a.deviceTrack == 0 || a.deviceTrack > kTrackCount) {
            message = Format("There is no device track %u: the device has tracks 1 to %u.\n",
                             a.deviceTrack, kTrackCount);
            return false;
        }
        // The patterns of a format-2 file may share a device track: each has a part.
        if (fileFormat != 2 && used & (1u << (a.deviceTrack - 1))) {
            message = Format("Device track %u is assigned twice.\n", a.deviceTrack);
            return false;
        }
        used |= 1u << (a.deviceTrack - 1);
    }
    ticked.assign(midiFile.GetTrackCount(), false);
    for (const auto& track : midiFile.tracks)
        track->deviceTrack = 0;
    // File and device tracks are counted from 1 here, hence the - 1 for the index; the checks
    // above have ruled out 0 and numbers past the end.
    for (const CTrackAssignment& a : assignment) {
        midiFile.tracks[a.fileTrack - 1]->deviceTrack = a.deviceTrack;
        ticked[a.fileTrack - 1] = true;
    }
    return true;
}

// The folder is cut off first, so a dot in a folder's name cannot be taken for the extension.
// "a.b/c.d.mid" gives "c.d", and a name such as ".mid", whose only dot comes first, is kept whole.
std::string FileStem(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    return std::string(name);
}

void CMidiImport::GetImportName(std::string& text) const {
    if (!midiFile.GetFirstTrackName(text))
        text = FileStem(fileName);
    text = Utf8ToDeviceText(text);
}

// Walks the file track once and appends events in time order. A note is appended at its note-on
// with length 0 and gets its length when something ends it. Until then it is remembered by its
// index, because track.events may reallocate as it grows. Events may be erased only after the last
// of these indexes has been used.
bool CMidiImport::ConvertTrack(CMmt8Track& track, const CMidiFileTrack& smfTrack) {
    track.Clear();
    const CTimeBase timeBase = GetTimeBase();
    uint64_t ticks = 0;
    uint16_t last = 0;
    uint32_t now = 0; // device time of the event read last
    // From the part's end on events are only counted, for the user to learn what was lost.
    bool cut = false;
    auto place = [&](CMmt8Event event, uint16_t t) {
        if (cut) {
            ++eventsLeftOut;
            return;
        }
        // Of several events at one time only the first carries it: times 96, 96, 120 give hasTime
        // true, false, true. An event that would lie before the last one, as can happen after a
        // SysEx message was moved one tick on, is pulled up to it, which keeps the track in order.
        if (!track.events.empty() && t <= last) {
            event.time = last;
            event.hasTime = false;
        } else {
            event.time = t;
            event.hasTime = true;
            last = t;
        }
        track.AppendEvent(event);
    };
    // The notes of each channel and pitch that no Note off has ended yet, earliest first: a
    // Note off ends the earliest, as sequencers do.
    std::unordered_map<uint32_t, std::vector<size_t>> sounding;
    auto end = [&](size_t index, uint32_t at) {
        CMmt8Event& note = track.events[index];
        // A note running past the end is cut there and counted: one that starts at 65400 and ends
        // at 65600 keeps 65472 - 65400 = 72 ticks.
        notesShortened += at > kMaxTime;
        note.SetDuration(static_cast<uint16_t>(std::min<uint32_t>(at, kMaxTime) - note.time));
    };
    // Ends every note of the channel still sounding; returns how many.
    auto endChannel = [&](uint8_t channel, uint32_t at) {
        uint32_t count = 0;
        // The key holds the channel above the low eight bits and the pitch in them, so channel 9
        // with pitch 36 is 0x924. Looking up the 128 pitches leaves the other channels' notes
        // alone.
        for (uint32_t pitch = 0; pitch < 128; ++pitch) {
            const auto it = sounding.find(uint32_t{channel} << 8 | pitch);
            if (it == sounding.end())
                continue;
            for (size_t index : it->second)
                end(index, at);
            count += static_cast<uint32_t>(it->second.size());
            // The entry must go, or the notes would be ended a second time by their late Note off
            // or at the track's end.
            sounding.erase(it);
        }
        return count;
    };
    // A SysEx message whose end is still to come in F7 events, and where it started.
    std::vector<uint8_t> message;
    bool open = false;
    uint16_t messageTime = 0;
    auto emit = [&](std::span<const uint8_t> bytes, uint16_t t) {
        if (bytes.empty())
            return;
        // The count is of messages, which is why the test stands before the split into packets.
        if (!importSysex) {
            ++sysexLeftOut;
            return;
        }
        // Behind a message that ends on a full packet at the same time, this one would
        // merge with it on the device: it starts one tick later.
        uint32_t start = t;
        if (!track.events.empty() && start <= last && EndsOnFullPacket(track.events.back()))
            start = uint32_t{last} + 1;
        // A message is left out whole and counts as one event, however many packets it would take.
        // The start is tested as well as cut, since moving it one tick on can push it to the end.
        if (cut || start >= kMaxTime) {
            ++eventsLeftOut;
            return;
        }
        // Three bytes go into a packet, and the unused slots of the last are marked empty: 7 bytes
        // make three packets, the last with one byte and two empty slots.
        for (size_t i = 0; i < bytes.size(); i += 3) {
            auto slot = [&](size_t k) {
                return i + k < bytes.size() ? bytes[i + k] : kEmptySysexSlot;
            };
            // The packets after the first take its time, without one of their own.
            place(CMmt8Event::Sysex(bytes[i], slot(1), slot(2)),
                  i == 0 ? static_cast<uint16_t>(start) : last);
        }
    };
    // Does nothing for a message that is not open, so it can be called at each possible end: an
    // F7, the next F0 and the end of the track.
    auto flush = [&] {
        if (open)
            emit(message, messageTime);
        message.clear();
        open = false;
    };
    for (const CMidiFileEvent& e : smfTrack.events) {
        // The file ticks are summed and the sum is scaled, so rounding errors do not add up. At
        // division 480 a delta of 1 is 0.2 device ticks; scaled one by one, 480 such deltas would
        // stay at 0 instead of reaching 96.
        ticks += e.deltaTime;
        now = timeBase.DeviceTime(ticks);
        cut = cut || now >= kMaxTime;
        // The cap makes the time fit 16 bits; now keeps the full value, from which the end lambda
        // tells that a note ran over.
        const auto t = static_cast<uint16_t>(std::min<uint32_t>(now, kMaxTime));
        if (e.GetKind() == CMidiFileEvent::Channel) {
            const uint8_t channel = e.GetChannel();
            // In MIDI a Note on with velocity 0 is a Note off.
            const bool noteOn = e.GetIndex() == CMidiFileEvent::NoteOn && e.data2 != 0;
            switch (e.GetIndex()) {
            case CMidiFileEvent::NoteOff:
            case CMidiFileEvent::NoteOn: {
                std::vector<size_t>& notes = sounding[uint32_t{channel} << 8 | e.data1];
                if (noteOn) {
                    // The index is taken before place appends the note, when size() is the
                    // position it will get. Once cut is set nothing is appended, so there is no
                    // index to remember.
                    if (!cut)
                        notes.push_back(track.events.size());
                    place(CMmt8Event::Note(channel, e.data1, e.data2, 0), t);
                } else if (!notes.empty()) {
                    // Note-ons of one pitch at 0 and 48 with Note offs at 96 and 144 become two
                    // notes of 96 ticks each. A Note off that finds no sounding note is dropped.
                    end(notes.front(), now);
                    notes.erase(notes.begin());
                }
                break;
            }
            case CMidiFileEvent::ControlChange:
                if (e.data1 == kAllNotesOff || e.data1 == kAllSoundOff)
                    notesEndedByController += endChannel(channel, now);
                // Controller 120 ends the notes and is also stored, while 123 ends them without
                // being stored. Those from 124 on have no effect here at all.
                if (e.data1 < kFirstModeController)
                    place(CMmt8Event::Control(channel, e.data1, e.data2), t);
                break;
            case CMidiFileEvent::ProgramChange:
                place(CMmt8Event::Program(channel, e.data1), t);
                break;
            case CMidiFileEvent::ChannelAftertouch:
                if (importAftertouch)
                    place(CMmt8Event::Aftertouch(channel, e.data1), t);
                else
                    ++aftertouchLeftOut;
                break;
            case CMidiFileEvent::PitchBend:
                // The two 7-bit halves stay in separate bytes instead of being joined to a 14-bit
                // number: the centre position, data bytes 0x00 and 0x40, becomes 0x4000.
                place(CMmt8Event::PitchBend(channel, static_cast<uint16_t>(e.data2 << 8 | e.data1)),
                      t);
                break;
            default: // poly aftertouch has no form in the device
                break;
            }
        } else if (e.GetKind() == CMidiFileEvent::Sysex) {
            const auto data = smfTrack.GetData(e);
            // The message ends at its first F7, and bytes behind that are ignored. Without one the
            // message stays open for later F7 events.
            const auto close = std::find(data.begin(), data.end(), 0xF7);
            const bool closed = close != data.end();
            const std::span<const uint8_t> bytes(data.begin(), close);
            if (e.status == 0xF0) {
                // A new F0 ends a message that never got its F7; it is kept with the bytes read so
                // far.
                flush();
                message.assign(bytes.begin(), bytes.end());
                messageTime = t;
                open = true;
            } else if (e.status == 0xF7 && open) {
                // A continuation of the message before.
                message.insert(message.end(), bytes.begin(), bytes.end());
            } else if (e.status == 0xF7 && !bytes.empty() && bytes[0] == 0xF0) {
                // A whole message in escape form.
                message.assign(bytes.begin() + 1, bytes.end());
                // The time is that of the message's first event, also when continuations follow
                // later.
                messageTime = t;
                open = true;
            } else {
                // Skips the flush below, as there is no message to close. A single escaped F8 ends
                // up here, for example.
                continue; // other escaped bytes are no SysEx message
            }
            if (closed)
                flush();
        } else if (!cut && e.metaType == kMetaChannelPrefix && !ignoreChannelPrefix) {
            const auto data = smfTrack.GetData(e);
            // The prefix counts channels from 0 and track.channel from 1, so data byte 9 gives
            // channel 10. A later prefix replaces an earlier one.
            if (!data.empty() && data[0] < 16)
                track.channel = static_cast<uint8_t>(data[0] + 1);
        }
    }
    // A message still open at the track's end is emitted here, before the erasing below, so that
    // its packets are in the list when hasTime is set anew.
    flush();
    // Notes without a Note off end with their track.
    for (auto& [key, notes] : sounding) {
        // Here now is the time of the track's last event.
        for (size_t index : notes)
            end(index, now);
        notesEndedByTrack += static_cast<uint32_t>(notes.size());
    }
    // Notes of no length sound nothing, and on the device a second note-on of their pitch.
    const size_t before = track.events.size();
    // Erasing moves the later events forward and so invalidates the indexes in sounding, which are
    // no longer used from here on.
    std::erase_if(track.events, [](const CMmt8Event& e) {
        return e.GetType() == kNoteEvent && e.GetDuration() == 0;
    });
    if (track.events.size() != before) {
        zeroLengthNotes += static_cast<uint32_t>(before - track.events.size());
        // The erased note may have been the one that carried the time for others at the same tick.
        // If the first of two events at 96 is gone, the second must carry 96 itself.
        for (size_t i = 0; i < track.events.size(); ++i)
            track.events[i].hasTime = i == 0 || track.events[i].time != track.events[i - 1].time;
    }
    return !cut;
}

void CMidiImport::ShiftToZero() {
    // 0xFFFF means that no track has events; it cannot be a real time, as events lie before 65472.
    uint16_t first = 0xFFFF;
    for (const CMmt8Track& track : image.tracks) {
        if (!track.events.empty())
            first = std::min(first, track.events.front().time);
    }
    if (first > 0 && first < 0xFFFF) {
        // The shift is kept for later steps: markers and time signatures are read from the file in
        // unshifted time and must be moved by the same amount. One shift for the whole image keeps
        // its tracks aligned.
        timeShift = -int32_t{first};
        for (CMmt8Track& track : image.tracks)
            track.ShiftTimes(timeShift);
    }
}

void CMidiImport::BuildImage() {
    std::string name;
    GetImportName(name);
    image.SetName(name);
    // The cast resets the counts alone and leaves the options and targets as they are. It has to
    // come before the conversions, which add to the counts.
    static_cast<ImportCounts&>(*this) = {};
    for (const auto& smfTrack : midiFile.tracks) {
        // ConvertTrack clears the track it fills, so two file tracks on one device track would
        // leave just the later one.
        if (smfTrack->deviceTrack >= 1 && smfTrack->deviceTrack <= kTrackCount)
            ConvertTrack(image.tracks[smfTrack->deviceTrack - 1], *smfTrack);
    }
    if (startAtZero)
        ShiftToZero();
    image.ComputeBeatCount();
}

// Markers are taken from every file track, with or without a device track. The tick sum starts
// anew for each track, because delta times count within their own track.
bool CMidiImport::BuildMarkerList(CImportMarkerList& markers) const {
    const CTimeBase timeBase = GetTimeBase();
    for (const auto& track : midiFile.tracks) {
        uint64_t ticks = 0;
        for (const CMidiFileEvent& event : track->events) {
            ticks += event.deltaTime;
            if (event.GetKind() != CMidiFileEvent::Meta || event.metaType != kMetaMarker)
                continue;
            const auto data = track->GetData(event);
            if (data.empty())
                continue;
            const uint32_t t = timeBase.DeviceTime(ticks);
            if (t >= kMaxTime) {
                ++markers.leftOut;
                continue;
            }
            // The text ends at its first zero byte, if it has one.
            markers.AddMarker(static_cast<uint16_t>(t),
                              std::string(data.begin(), std::find(data.begin(), data.end(), 0)));
        }
    }
    // Stable: of markers at one time the last one in the file starts the segment.
    std::stable_sort(markers.entries.begin(), markers.entries.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return !markers.entries.empty();
}

bool CMidiImport::HasEventsBefore(uint16_t time) const {
    for (uint32_t k = 0; k < kTrackCount; ++k) {
        const auto& events = image.tracks[k].events;
        // The first event is enough to look at, because the image's tracks are in time order.
        if ((trackMask & (1u << k)) && !events.empty() && events.front().time < time)
            return true;
    }
    return false;
}

void CMidiImport::CopyRest(CMmt8Part& part, uint16_t from) const {
    part.CopyFrom(image, trackMask, from, 0xFFFF, kImageInTimeOrder);
    // The part lasts until its last note ends, in whole beats.
    uint32_t end = 0;
    for (const CMmt8Track& track : part.tracks) {
        for (const CMmt8Event& e : track.events) {
            // An event that is not a note counts as one tick long, so a part with nothing but a
            // program change at tick 0 still gets a beat.
            const uint32_t length = e.GetType() == kNoteEvent ? e.GetDuration() : 1;
            end = std::max(end, e.time + std::max<uint32_t>(length, 1));
        }
    }
    if (end == 0)
        return;
    // Rounds up to whole beats: an end at 400 gives 480 ticks.
    uint32_t ticks = (end + kTicksPerBeat - 1) / kTicksPerBeat * kTicksPerBeat;
    // In whole bars of the time signature in force at the end, counted from the part's start.
    const uint32_t bar = GetBarLength(from + end - 1);
    // Rounds up again to whole bars: with bars of 288 ticks, as in 3/4, those 480 ticks become
    // 576, or 6 beats.
    if (bar != 0)
        ticks = (ticks + bar - 1) / bar * bar;
    part.beatCount = std::min(ticks / kTicksPerBeat, kMaxBeats);
}

uint32_t CMidiImport::GetBarLength(uint32_t time) const {
    const CTimeBase timeBase = GetTimeBase();
    uint32_t bar = 0;
    uint32_t since = 0;
    for (const auto& track : midiFile.tracks) {
        uint64_t ticks = 0;
        for (const CMidiFileEvent& e : track->events) {
            ticks += e.deltaTime;
            if (e.GetKind() != CMidiFileEvent::Meta || e.metaType != kMetaTimeSignature)
                continue;
            const auto data = track->GetData(e);
            // Signed, because the shift can take a time signature below 0. Such a signature is in
            // force from the image's start.
            const int64_t at = int64_t{timeBase.DeviceTime(ticks)} + timeShift;
            // A denominator beyond 1/128 gives no whole number of ticks.
            if (data.size() < 2 || data[0] == 0 || data[1] > 7 || at > int64_t{time})
                continue;
            if (bar == 0 || at >= since) {
                // The second data byte is the denominator as a power of two, hence the shift: 4/4
                // gives 4 * 384 >> 2 = 384 ticks, 6/8 gives 6 * 384 >> 3 = 288. Of signatures at
                // the same time the one read later wins.
                bar = data[0] * 4 * kTicksPerBeat >> data[1];
                since = static_cast<uint32_t>(std::max<int64_t>(at, 0));
            }
        }
    }
    return bar;
}

// The time to must not lie before from, as the difference is unsigned.
void CMidiImport::CopySegment(CMmt8Part& part, uint16_t from, uint16_t to) const {
    part.CopyFrom(image, trackMask, from, to, kImageInTimeOrder);
    // A song plays the part for its beats: it must last until the next marker.
    const uint32_t section = (uint32_t{to} - from + kTicksPerBeat - 1) / kTicksPerBeat;
    // A segment from 96 to 400 is 304 ticks long and lasts at least 4 beats, even if its last
    // event comes much earlier.
    part.beatCount = std::max(part.beatCount, std::min(section, kMaxBeats));
}

void CMidiImport::NoteTracksLeftOut() {
    std::vector<uint32_t> numbers;
    for (size_t i = 0; i < midiFile.tracks.size(); ++i) {
        if (i < ticked.size() && ticked[i] && midiFile.tracks[i]->deviceTrack == 0)
            numbers.push_back(static_cast<uint32_t>(i + 1));
    }
    if (numbers.empty())
        return;
    std::string list;
    for (size_t i = 0; i < numbers.size(); ++i) {
        size_t last = i;
        // Gathers a run of consecutive numbers, to be written as a range; two neighbours such as 3
        // and 4 already become "3-4".
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        list += (list.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (last != i)
            list += "-" + std::to_string(numbers[last]);
        // The loop's own increment then moves to the number after the run.
        i = last;
    }
    leftOut.push_back(numbers.size() == 1
                          ? Format("file track %s has no device track\n", list.c_str())
                          : Format("file tracks %s have no device track\n", list.c_str()));
}

// The text for many is used as a format and must hold exactly one %u; the text for one is copied
// as it stands.
void CMidiImport::NoteCount(uint32_t count, const char* one, const char* many) {
    if (count == 1)
        leftOut.push_back(std::string(one) + "\n");
    else if (count > 1)
        leftOut.push_back(Format(many, count) + "\n");
}

void CMidiImport::NoteMetaLeftOut() {
    uint32_t tempoChanges = 0;
    uint32_t timeSignatures = 0;
    uint32_t lyrics = 0;
    uint32_t texts = 0;
    int64_t tempo = -1;
    for (size_t i = 0; i < midiFile.tracks.size(); ++i) {
        const CMidiFileTrack& track = *midiFile.tracks[i];
        // A ticked track without a device track is said to be left out whole.
        if (i < ticked.size() && ticked[i] && track.deviceTrack == 0)
            continue;
        for (const CMidiFileEvent& e : track.events) {
            if (e.GetKind() != CMidiFileEvent::Meta)
                continue;
            const auto data = track.GetData(e);
            if (e.metaType == kMetaTempo && data.size() >= 3) {
                const int64_t value = data[0] << 16 | data[1] << 8 | data[2];
                // A tempo counts as a change when it differs from the one read before it. The
                // start value -1 keeps the first from counting: 500000, 500000, 600000 is one
                // change.
                tempoChanges += tempo >= 0 && value != tempo;
                tempo = value;
            }
            timeSignatures += e.metaType == kMetaTimeSignature;
            lyrics += e.metaType == kMetaLyric;
            // Track names and markers name parts and songs.
            texts += e.metaType >= kMetaText && e.metaType <= kMetaLastText &&
                     e.metaType != kMetaLyric && e.metaType != kMetaTrackName &&
                     e.metaType != kMetaMarker;
        }
    }
    NoteCount(tempoChanges, "1 tempo change after the first was left out (a song has one tempo)",
              "%u tempo changes after the first were left out (a song has one tempo)");
    if (timeSignatures != 0)
        leftOut.push_back("time signatures are not kept\n");
    NoteCount(lyrics, "1 lyric was left out (the device keeps no texts)",
              "%u lyrics were left out (the device keeps no texts)");
    NoteCount(texts, "1 meta text was left out (the device keeps no texts)",
              "%u meta texts were left out (the device keeps no texts)");
}

// The plural is made by adding an s to what, so what must be a noun that allows it: 3 with
// "marker" reads "3 markers after beat 682 were left out".
void CMidiImport::NoteLeftOut(uint32_t count, const char* what, const char* where) {
    if (count == 1)
        leftOut.push_back(Format("1 %s %s was left out\n", what, where));
    else if (count > 1)
        leftOut.push_back(Format("%u %ss %s were left out\n", count, what, where));
}

// Needs the conversion to be finished, since it reports the counts as they stand at the call.
void CMidiImport::NoteCounts() {
    NoteTracksLeftOut();
    NoteLeftOut(eventsLeftOut, "event", kAfterTheEnd);
    NoteCount(notesShortened, "1 note was shortened at beat 682",
              "%u notes were shortened at beat 682");
    NoteCount(notesEndedByController,
              "1 note had no note-off and ends at an All Notes Off or All Sound Off",
              "%u notes had no note-off and end at an All Notes Off or All Sound Off");
    NoteCount(notesEndedByTrack, "1 note had no note-off and ends at its track's end",
              "%u notes had no note-off and end at their track's end");
    NoteCount(zeroLengthNotes, "1 note of no length was left out",
              "%u notes of no length were left out");
    NoteCount(aftertouchLeftOut, "1 aftertouch event was left out (Import aftertouch is off)",
              "%u aftertouch events were left out (Import aftertouch is off)");
    NoteCount(sysexLeftOut, "1 SysEx message was left out (Import SysEx is off)",
              "%u SysEx messages were left out (Import SysEx is off)");
    NoteMetaLeftOut();
    if (const auto smpte = GetSmpteTiming(midiFile.GetDivision())) {
        // The string made by to_string lives until the end of this full expression, so its c_str()
        // stays valid during the call to Format.
        leftOut.push_back(Format(
            "the file is timed in SMPTE frames (%s frames a second, %u ticks a frame): converted "
            "at %u BPM\n",
            smpte->framesPerSecond == 29 ? "29.97" : std::to_string(smpte->framesPerSecond).c_str(),
            smpte->ticksPerFrame, GetSongTempo()));
    }
}

void CMidiImport::SetTargetSong() {
    if (targetSong >= kSongCount)
        return;
    std::string name;
    GetImportName(name);
    CMmt8Song& song = document.songs[targetSong];
    song.SetName(name);
    song.SetTempo(GetSongTempo());
}

// Converts the patterns into a local list before the document is touched, so a file with nothing
// to import changes none of its parts or songs.
bool CMidiImport::ImportPatterns(std::string& message) {
    static_cast<ImportCounts&>(*this) = {};
    std::vector<CMmt8Part> patterns;
    bool any = false;
    for (const auto& track : midiFile.tracks) {
        const uint32_t d = track->deviceTrack;
        if (d < 1 || d > kTrackCount)
            continue;
        CMmt8Part& pattern = patterns.emplace_back();
        ConvertTrack(pattern.tracks[d - 1], *track);
        // Events count only on a device track that the mask lets through, as the mask also limits
        // the copy in CopyRest.
        any = any || ((trackMask >> (d - 1)) & 1 && !pattern.tracks[d - 1].events.empty());
        std::string name;
        if (!track->GetTrackName(name) || Trim(name).empty())
            GetImportName(name);
        pattern.SetName(Utf8ToDeviceText(name));
    }
    if (!any) {
        message = "The file holds nothing to import\n";
        return false;
    }
    NoteCounts();
    SetTargetSong();
    size_t used = 0;
    for (; used < patterns.size() && used < targetParts.size(); ++used) {
        // CopyRest reads from image, so each pattern has to take its place there before the copy.
        image = std::move(patterns[used]);
        CopyRest(document.parts[targetParts[used]], 0);
    }
    NoteLeftOut(static_cast<uint32_t>(patterns.size() - used), "pattern",
                "after the last target part");
    return true;
}

// The document is first changed in SetTargetSong, behind the checks that can fail. Without a
// target part the result is false with an empty message.
bool CMidiImport::RunImport(std::string& message) {
    leftOut.clear();
    message.clear();
    if (targetParts.empty())
        return false;
    // The tracks of a format-2 file are patterns of their own.
    if (fileFormat == 2)
        return ImportPatterns(message);
    BuildImage();
    // Events lie before the part's end, beat 682.
    if (!HasEventsBefore(kMaxTime)) {
        message = "The file holds nothing to import\n";
        return false;
    }
    NoteCounts();
    SetTargetSong();
    CImportMarkerList markers;
    // Splitting at markers needs more than one target part; otherwise the music goes whole into
    // the first target, and markers are not even read.
    if (targetParts.size() > 1 && markersAsParts && BuildMarkerList(markers)) {
        if (timeShift != 0)
            markers.ShiftMarkers(timeShift);
        const auto& list = markers.entries;
        auto target = targetParts.begin();
        // Music before the first marker is a segment of its own, under the import's name.
        if (HasEventsBefore(list.front().time))
            CopySegment(document.parts[*target++], 0, list.front().time);
        size_t m = 0;
        for (; target != targetParts.end() && m < list.size(); ++target) {
            // Moves on to the last of the markers at one time, since the earlier ones would start
            // segments of no length. Markers at 0, 384, 384, 768 give segments 0 to 384, 384 to
            // 768 under the third marker's name, and 768 to the end.
            while (m + 1 < list.size() && list[m + 1].time == list[m].time)
                ++m;
            CMmt8Part& part = document.parts[*target];
            if (m + 1 < list.size())
                CopySegment(part, list[m].time, list[m + 1].time);
            else
                CopyRest(part, list[m].time);
            part.SetName(list[m].name);
            ++m;
        }
        uint32_t unused = 0;
        // Counts the segments that found no part, so markers sharing a time count once: 768, 768,
        // 960 gives 2.
        for (size_t i = m; i < list.size(); ++i)
            unused += i + 1 == list.size() || list[i + 1].time != list[i].time;
        NoteLeftOut(markers.leftOut, "marker", kAfterTheEnd);
        NoteLeftOut(unused, "marker", "after the last target part");
        return true;
    }
    // Further target parts, if there are any, are left untouched.
    CopyRest(document.parts[targetParts.front()], 0);
    return true;
}

uint8_t GetSelectedTracks(const CSelection& selection) {
    if (!selection.inList || selection.nodeKind != NodeKind::OnePart)
        return 0xFF;
    // Rows are counted from 0, so rows 0 and 2 give the mask 0b101. A part's track list without a
    // selected row gives 0, which CheckImportTargets refuses.
    uint8_t mask = 0;
    for (uint32_t row : selection.rows) {
        if (row < kTrackCount)
            mask |= static_cast<uint8_t>(1u << row);
    }
    return mask;
}

void SetImportTargets(CMidiImport& job, const CMmt8Document& document,
                      const CSelection& selection) {
    // Everything set below starts from its default, so a job can be given new targets without
    // keeping old ones.
    job.targetParts.clear();
    job.trackMask = 0xFF;
    job.targetSong = 0xFF;
    job.songWithoutSteps = 0xFF;
    // A song named by the user that has no steps is said by its number.
    auto addNamedSong = [&](uint32_t song) {
        // Only the first such song is remembered, for the message in CheckImportTargets.
        if (song < kSongCount && document.songs[song].steps.empty() && job.songWithoutSteps == 0xFF)
            job.songWithoutSteps = static_cast<uint8_t>(song);
    };
    auto addSong = [&](uint32_t song) {
        if (song >= kSongCount)
            return;
        for (const CMmt8Step& step : document.songs[song].steps)
            job.AddTargetPart(step.partNumber);
    };
    const auto& rows = selection.rows;
    switch (selection.nodeKind) {
    case NodeKind::Parts:
        // Outside the list the node stands for its whole contents, here all parts; inside it the
        // selected rows count.
        if (!selection.inList) {
            for (uint32_t p = 0; p < kPartCount; ++p)
                job.AddTargetPart(p);
            break;
        }
        for (uint32_t row : rows) {
            if (row < kPartCount)
                job.AddTargetPart(row);
        }
        break;
    case NodeKind::OnePart:
        if (selection.index < kPartCount)
            job.AddTargetPart(selection.index);
        job.trackMask = GetSelectedTracks(selection);
        break;
    case NodeKind::Songs:
        if (!selection.inList) {
            // Songs without steps are passed over silently here, as the user did not name them one
            // by one.
            for (uint32_t s = 0; s < kSongCount; ++s)
                addSong(s);
            job.targetSong = 0;
            break;
        }
        for (uint32_t row : rows) {
            addNamedSong(row);
            addSong(row);
        }
        // With several songs selected, the first row's song receives the name and tempo.
        if (!rows.empty() && rows.front() < kSongCount)
            job.targetSong = static_cast<uint8_t>(rows.front());
        break;
    case NodeKind::OneSong:
        if (selection.index >= kSongCount)
            break;
        if (!selection.inList) {
            addNamedSong(selection.index);
            addSong(selection.index);
        } else {
            // The rows are steps of this song, and each stands for the part it plays; parts played
            // twice are added once.
            const auto& steps = document.songs[selection.index].steps;
            for (uint32_t row : rows) {
                if (row < steps.size())
                    job.AddTargetPart(steps[row].partNumber);
            }
        }
        job.targetSong = static_cast<uint8_t>(selection.index);
        break;
    default:
        break;
    }
}

// The order of the checks picks the most telling message: a song without steps also leaves
// targetParts empty, but is reported by its number. One named song without steps stops the import
// even if others supply parts.
bool CheckImportTargets(const CMidiImport& job, std::string& message) {
    if (job.trackMask == 0) {
        message = "No tracks selected.\n";
        return false;
    }
    if (job.songWithoutSteps < kSongCount) {
        message = Format("Song %02u has no steps, so there is no part to import into.\n",
                         unsigned{job.songWithoutSteps});
        return false;
    }
    if (job.targetParts.empty()) {
        message = "No parts selected.\n";
        return false;
    }
    return true;
}

bool IsTrackTicked(const CMidiFileTrack& track, bool importSysex) {
    return track.FindEvent(CMidiFileEvent::Channel, 0) != nullptr ||
           (importSysex && track.FindEvent(CMidiFileEvent::Sysex, 0) != nullptr);
}

// Here bit and slot move together, bit being the mask bit of device track slot + 1. Mask
// 0b00001010 with three ticked tracks gives them device tracks 2, 4 and 0.
void AssignTracks(CMidiFile& file, const std::vector<bool>& ticked, uint8_t trackMask) {
    uint32_t bit = 1;
    uint32_t slot = 0;
    for (size_t row = 0; row < file.tracks.size(); ++row) {
        CMidiFileTrack& track = *file.tracks[row];
        track.deviceTrack = 0;
        if (row >= ticked.size() || !ticked[row] || bit == 0)
            continue;
        while (bit != 0 && (trackMask & bit) == 0) {
            // Masking with 0xFF turns bit to 0 after the eighth track. That ends the search for
            // good, while the loop still runs on to clear the remaining tracks' old assignments.
            bit = (bit << 1) & 0xFF;
            ++slot;
        }
        if (bit != 0) {
            track.deviceTrack = slot + 1;
            ++slot;
            bit = (bit << 1) & 0xFF;
        }
    }
}
