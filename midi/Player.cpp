/*
 * Turns a performance into timed messages, one stretch of time after another. Play and Stop only
 * set flags under the lock; Render acts on them, then writes each message due before the end of
 * its stretch. Ticks become times through an origin (a tick, its time and a tempo), which Rebase
 * moves when the tempo changes. Send counts the notes left sounding so that Silence can end them.
 */
#include "midi/Player.h"

#include <algorithm>

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kAllNotesOff = 123;

} // namespace

CPlayer::CPlayer(ITimedOutput& timedOutput) : output(timedOutput) {}

CPlayer::~CPlayer() {
    if (attached)
        output.Detach();
}

// The start must lie inside the performance: a length of 96 accepts 0 to 95. The output is
// attached by the first Play that gets this far and stays attached for later ones.
MidiResult CPlayer::Play(CPerformance played, uint64_t start, bool looped) {
    if (played.length == 0 || start >= played.length)
        return MidiResult::InvalidParam;
    std::lock_guard guard(lock);
    if (!attached) {
        if (const MidiResult result = output.Attach(*this); result != MidiResult::Ok)
            return result;
        attached = true;
    }
    wantedTempo = played.tempo;
    // The old performance may still be playing. That is fine because starting makes Render reset
    // next and the origin before it reads the new messages.
    performance = std::move(played);
    loop = looped;
    startTick = start;
    starting = true;
    stopping = false;
    position = start;
    playing = true;
    return MidiResult::Ok;
}

// A start that Render has not picked up has sounded nothing and is cancelled here. Otherwise
// Render must write the note-offs, so playing stays true until then; a restart still pending is
// dropped.
void CPlayer::Stop() {
    std::lock_guard guard(lock);
    if (starting && !active) {
        starting = false;
        playing = false;
    } else if (active) {
        starting = false;
        stopping = true;
    }
}

// Moves the origin to the first whole tick at or after begin, still at the old tempo, so that the
// new tempo does not rescale time already played. With ticks of 5 ms, the origin at 0 and begin at
// 12 ms, tick 2 lies at 10 ms, so tick 3 at 15 ms becomes the origin.
void CPlayer::Rebase(uint64_t begin) {
    if (begin > originTime) {
        uint64_t tick = originTick + NanosecondsToTick(begin - originTime, tempo);
        if (TimeOf(tick) < begin)
            ++tick;
        originTime = TimeOf(tick);
        originTick = tick;
    }
    tempo = wantedTempo.load();
}

void CPlayer::Send(uint64_t at, std::span<const uint8_t> bytes, ITimedSink& sink) {
    sink.Write(at, bytes);
    if (bytes.size() < 3)
        return;
    // The count stops at 255, since wrapping to 0 would make Silence miss the note. A note-on with
    // velocity 0 counts as a note-off, as MIDI defines it.
    uint8_t& count = sounding[bytes[0] & 0x0F][bytes[1] & 0x7F];
    const uint8_t kind = bytes[0] & 0xF0;
    if (kind == kNoteOn && bytes[2] != 0)
        count = static_cast<uint8_t>(std::min(count + 1, 255));
    else if ((kind == kNoteOn || kind == kNoteOff) && count > 0)
        --count;
}

// Sends one note-off per sounding key, however high its count. playing is cleared last, after the
// messages are written.
void CPlayer::Silence(uint64_t at, ITimedSink& sink) {
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t note = 0; note < 128; ++note) {
            if (sounding[channel][note] == 0)
                continue;
            const uint8_t off[] = {static_cast<uint8_t>(kNoteOff | channel), note, 0};
            sink.Write(at, off);
        }
    }
    for (uint8_t channel = 0; channel < 16; ++channel) {
        if ((channelsUsed & (1u << channel)) == 0)
            continue;
        const uint8_t off[] = {static_cast<uint8_t>(kController | channel), kAllNotesOff, 0};
        sink.Write(at, off);
    }
    sounding = {};
    active = false;
    playing = false;
}

void CPlayer::Render(uint64_t begin, uint64_t end, ITimedSink& sink) {
    std::unique_lock guard(lock, std::try_to_lock);
    if (!guard.owns_lock())
        return; // Play or Stop is changing the state: its messages go out in the next stretch
    if (starting) {
        // A new start silences what the one before left sounding.
        if (active)
            Silence(begin, sink);
        starting = false;
        active = true;
        playing = true;
        // A copy, because Play may replace performance while the old one sounds, and Silence must
        // still reach the old one's channels.
        channelsUsed = performance.channels;
        tempo = wantedTempo.load();
        originTick = startTick;
        originTime = begin;
        passStart = 0;
        next = firstIndex = FirstMessageAt(performance, startTick);
    }
    if (!active)
        return;
    if (stopping) {
        stopping = false;
        Silence(begin, sink);
        return;
    }
    if (wantedTempo.load() != tempo)
        Rebase(begin);
    const auto& messages = performance.messages;
    for (;;) {
        if (next == messages.size()) {
            const uint64_t passEnd = passStart + performance.length;
            if (!loop) {
                if (const uint64_t at = TimeOf(passEnd); at < end) {
                    Silence(std::max(at, begin), sink);
                    position = performance.length;
                }
                return;
            }
            // Ticks keep growing over the passes: with a length of 384 the third pass starts at
            // 768, and its message at tick 10 is due at 778.
            passStart = passEnd;
            next = 0;
            continue;
        }
        const CPerformedMessage& message = messages[next];
        const uint64_t at = TimeOf(passStart + message.tick);
        if (at >= end)
            break;
        // With firstIndex 10, a message at index 12 and distance 5 belongs to index 7, before the
        // start, and is left out; distance 2 points to index 10 and is sent.
        const bool noteOnBeforeStart = passStart == 0 && message.noteOnDistance != 0 &&
                                       next < firstIndex + message.noteOnDistance;
        if (!noteOnBeforeStart)
            Send(std::max(at, begin), performance.Bytes(next), sink);
        ++next;
    }
    const uint64_t tick =
        end > originTime ? originTick + NanosecondsToTick(end - originTime, tempo) : originTick;
    // passStart moves on as soon as the last message of a pass is out and can be ahead of tick;
    // the test keeps the unsigned subtraction from wrapping.
    position = tick > passStart ? std::min(tick - passStart, performance.length - 1) : 0;
}
