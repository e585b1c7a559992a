/*
 * Track lists become bits through MaskOf, and those bits test or change the mute or the solo mask;
 * GetSoundingMask combines the two.
 */
#include "ui/ListeningState.h"

uint8_t CListeningState::MaskOf(std::span<const uint32_t> tracks) {
    uint8_t mask = 0;
    for (uint32_t track : tracks) {
        if (track < 8)
            mask |= static_cast<uint8_t>(1u << track);
    }
    return mask;
}

bool CListeningState::AllMuted(std::span<const uint32_t> tracks) const {
    const uint8_t mask = MaskOf(tracks);
    return mask != 0 && (muted & mask) == mask;
}

bool CListeningState::AllSoloed(std::span<const uint32_t> tracks) const {
    const uint8_t mask = MaskOf(tracks);
    return mask != 0 && (soloed & mask) == mask;
}

void CListeningState::ToggleMute(std::span<const uint32_t> tracks) {
    const uint8_t mask = MaskOf(tracks);
    // A partly muted list is completed first: muted 0x01 with tracks 0 and 1 becomes 0x03, and a
    // second call gives 0x00.
    muted = AllMuted(tracks) ? muted & ~mask : muted | mask;
}

void CListeningState::ToggleSolo(std::span<const uint32_t> tracks) {
    const uint8_t mask = MaskOf(tracks);
    soloed = AllSoloed(tracks) ? soloed & ~mask : soloed | mask;
}

uint8_t CListeningState::GetSoundingMask() const {
    // Soloed 0x03 with muted 0x01 leaves 0x02.
    const uint8_t heard = soloed != 0 ? soloed : 0xFF;
    return static_cast<uint8_t>(heard & ~muted);
}
