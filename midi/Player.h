#pragma once

// Plays a performance on a timed output: from a start tick, once or looped, at a tempo that may
// change while it plays. Play and Stop only tell the output's timing thread what to do; nothing
// waits on the caller's thread. Stop and every end send note-offs for the notes sounding and
// All Notes Off (controller 123) on the channels the performance uses.

#include "midi/TimedOutput.h"
#include "perform/Performance.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class CPlayer final : public ITimedSource {
public:
    explicit CPlayer(ITimedOutput& output);
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Starts playing at the next stretch the output renders; Ok, else the output's reason.
    MidiResult Play(CPerformance performance, uint64_t startTick, bool loop);
    // Silences at the next stretch; IsPlaying turns false once the note-offs are written.
    void Stop();
    // Takes effect at the next tick; a tempo outside 20..255 plays as 120.
    void SetTempo(uint32_t beatsPerMinute) { wantedTempo = GetPlayTempo(beatsPerMinute); }
    uint32_t GetTempo() const { return wantedTempo.load(); }
    // The tick within the performance played now.
    uint64_t GetPosition() const { return position.load(); }
    bool IsPlaying() const { return playing.load(); }

    void Render(uint64_t begin, uint64_t end, ITimedSink& sink) override;

private:
    uint64_t TimeOf(uint64_t tick) const {
        return originTime + TickToNanoseconds(tick - originTick, tempo);
    }
    void Rebase(uint64_t begin);
    void Send(uint64_t at, std::span<const uint8_t> bytes, ITimedSink& sink);
    void Silence(uint64_t at, ITimedSink& sink);

    ITimedOutput& output;
    bool attached = false;
    std::atomic<uint32_t> wantedTempo{kDefaultPlayTempo};
    std::atomic<uint64_t> position{0};
    std::atomic<bool> playing{false};

    // Guarded by lock; the timing thread only tries it, so it never waits on the caller.
    std::mutex lock;
    CPerformance performance;
    bool loop = false;
    bool starting = false;
    bool stopping = false;
    bool active = false; // the timing thread plays
    uint16_t channelsUsed = 0;
    uint64_t startTick = 0;
    // The first pass leaves out note-offs whose note-ons lie before the start.
    size_t firstIndex = 0;
    size_t next = 0;
    uint64_t passStart = 0; // the ticks of the passes before, counted from the start of the first
    uint64_t originTick = 0;
    uint64_t originTime = 0;
    uint32_t tempo = kDefaultPlayTempo;
    std::array<std::array<uint8_t, 128>, 16> sounding{};
};
