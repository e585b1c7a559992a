#pragma once

// Which tracks sound while the user listens: a track muted or soloed by hand. It is a state of
// the window only; the document and its dump never hold it.

#include <cstdint>
#include <span>

class CListeningState {
public:
    bool IsMuted(uint32_t track) const { return track < 8 && (muted >> track & 1) != 0; }
    bool IsSoloed(uint32_t track) const { return track < 8 && (soloed >> track & 1) != 0; }
    // Nothing muted and nothing soloed: every track sounds.
    bool IsEmpty() const { return muted == 0 && soloed == 0; }
    // Whether every one of the tracks (0..7) is muted or soloed; false for none.
    bool AllMuted(std::span<const uint32_t> tracks) const;
    bool AllSoloed(std::span<const uint32_t> tracks) const;
    // Mutes (or solos) the tracks, or lets them go when all of them are already.
    void ToggleMute(std::span<const uint32_t> tracks);
    void ToggleSolo(std::span<const uint32_t> tracks);
    // Bit i: track i + 1 sounds. With a track soloed only the soloed ones do; a muted track
    // never does.
    uint8_t GetSoundingMask() const;

    bool operator==(const CListeningState&) const = default;

private:
    static uint8_t MaskOf(std::span<const uint32_t> tracks);

    uint8_t muted = 0;
    uint8_t soloed = 0;
};
