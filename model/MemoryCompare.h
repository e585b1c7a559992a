#pragma once

// What tells two memories apart, as a musician sees it: parts, tracks, songs and the device's
// settings. Only what the device keeps counts: bytes it rewrites by itself (the current song,
// the free-memory fields, the pointer tables, whatever lies behind the last record) do not.

#include "model/Mmt8Document.h"

#include <cstdint>
#include <string>
#include <vector>

// How one list became another: items added, removed or changed in place, and where the first
// difference lies (a tick for events, an index for steps).
struct ListChanges {
    uint32_t added = 0;
    uint32_t removed = 0;
    uint32_t changed = 0;
    uint32_t first = 0;

    bool Any() const { return added + removed + changed != 0; }
    bool operator==(const ListChanges&) const = default;
};

// Which of the two memories holds a part or song (an empty one is not held).
enum class Presence { Both, OnlyFirst, OnlySecond };

struct TrackDifference {
    uint32_t track = 0; // 0..7
    uint8_t firstChannel = 0;
    uint8_t secondChannel = 0;
    // Events compared tick by tick; first is the tick of the first difference.
    ListChanges events;
};

struct PartDifference {
    uint32_t part = 0;
    Presence presence = Presence::Both;
    std::string firstName;
    std::string secondName;
    uint32_t firstBeats = 0;
    uint32_t secondBeats = 0;
    // The tracks that differ, when both hold the part.
    std::vector<TrackDifference> tracks;
};

struct SongDifference {
    uint32_t song = 0;
    Presence presence = Presence::Both;
    std::string firstName;
    std::string secondName;
    uint32_t firstTempo = 0;
    uint32_t secondTempo = 0;
    uint32_t firstStepCount = 0;
    uint32_t secondStepCount = 0;
    // first is the index of the first differing step.
    ListChanges steps;
};

struct MemoryComparison {
    std::vector<PartDifference> parts;
    std::vector<SongDifference> songs;
    // Offsets of the system block bytes that differ, the device's own ones left out.
    std::vector<uint32_t> systemBytes;

    bool Same() const { return parts.empty() && songs.empty() && systemBytes.empty(); }
};

MemoryComparison CompareMemories(const CMmt8Document& first, const CMmt8Document& second);

// Whether the device rewrites this system block byte by itself, so that it tells nothing.
bool IsDeviceOwnedByte(uint32_t offset);

// A tick as bar:beat:tick, 4 beats a bar unless told, bars and beats counted from 1: tick 0 is
// "1:1:0".
std::string BarBeatTick(uint32_t tick, uint32_t beatsPerBar = 4);

// The comparison as lines of text, the memories named as given; empty when they are the same.
std::string DescribeComparison(const MemoryComparison& comparison, const std::string& firstName,
                               const std::string& secondName);

// Whether two parts play the same: beats and every track's events, names and channels aside.
bool SameMusic(const CMmt8Part& a, const CMmt8Part& b);
