#pragma once

#include "midifile/MidiFile.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Ticks of the file's division in device ticks (96 a beat), to the nearest tick with an exact
// half rounding down; division 0 counts as 120. The division's top bit is not looked at.
uint32_t TicksToDeviceTime(uint64_t ticks, uint16_t division);
// ticks * num / den, rounded as TicksToDeviceTime rounds; 0xFFFFFFFF where it does not fit.
uint32_t ScaleTicks(uint64_t ticks, uint64_t num, uint64_t den);

// A division word whose top bit is set times the file in frames: frames a second (29 for
// 29.97) in its high byte, negated, and ticks a frame in its low byte.
struct CSmpteTiming {
    uint32_t framesPerSecond;
    uint32_t ticksPerFrame;
};
std::optional<CSmpteTiming> GetSmpteTiming(uint16_t division);

// File ticks to device ticks: times num / den.
struct CTimeBase {
    uint64_t num;
    uint64_t den;
    uint32_t DeviceTime(uint64_t ticks) const { return ScaleTicks(ticks, num, den); }
};

// Marker events of the file in device ticks, sorted by time.
class CImportMarkerList {
public:
    struct Entry {
        uint16_t time;
        std::string name;
    };
    std::vector<Entry> entries;
    uint32_t leftOut = 0; // markers from the part's end (beat 682) on, not in the list

    // Trims the text; an empty one becomes "Marker %u".
    void AddMarker(uint16_t time, std::string_view text);
    void ShiftMarkers(int32_t offset);
};

// The user's choices for an import, with their defaults; the settings keep them too.
struct ImportOptions {
    bool importAftertouch = false;
    bool importSysex = false;
    bool markersAsParts = true;
    bool startAtZero = false;
    bool ignoreChannelPrefix = false;
    bool explodeType0 = true;
};

// What BuildImage left out or changed, for the report.
struct ImportCounts {
    uint32_t eventsLeftOut = 0;          // from beat 682 on
    uint32_t notesShortened = 0;         // sounding across beat 682
    uint32_t notesEndedByController = 0; // by All Notes Off or All Sound Off, without a Note off
    uint32_t notesEndedByTrack = 0;      // by their track's end, without a Note off
    uint32_t zeroLengthNotes = 0;
    uint32_t aftertouchLeftOut = 0; // while aftertouch is not imported
    uint32_t sysexLeftOut = 0;      // messages, while SysEx is not imported
};

// A file track, counted from 1 in file order, and the device track (1..8) it goes to.
struct CTrackAssignment {
    uint32_t fileTrack;
    uint32_t deviceTrack;
};

// One run of the import: a file, the user's choices, and the parts, tracks and song that
// receive it.
class CMidiImport : public ImportOptions, public ImportCounts {
public:
    std::string fileName;
    CMidiFile midiFile; // each track's deviceTrack holds the assignment (1..8, or 0)
    // The file tracks the user wants, in file order; LoadFile ticks those IsTrackTicked names.
    std::vector<bool> ticked;
    // The format the file says it has, before any explode.
    uint16_t fileFormat = 0;
    CMmt8Part image; // the file's assigned tracks in device ticks
    std::vector<uint8_t> targetParts;
    uint8_t trackMask = 0;
    uint8_t targetSong = 0xFF; // 0xFF for none
    // A song the user named whose steps give no part, 0xFF for none.
    uint8_t songWithoutSteps = 0xFF;
    int32_t timeShift = 0;
    // What the last RunImport left out or changed, one line for each kind, for the user.
    std::vector<std::string> leftOut;

    explicit CMidiImport(CMmt8Document& aDocument) : document(aDocument) {}

    // Adds a target part once, at its first place.
    void AddTargetPart(uint32_t part);
    // Reads the file at path into midiFile (exploding a format-0 file when asked) and gives the
    // tracks the default assignment. False with the message when the file cannot be opened,
    // memory runs out, or it is no Standard MIDI File or not whole; midiFile then holds the
    // tracks that could be read.
    bool LoadFile(const std::string& path, std::string& message);

    // Gives the ticked tracks their device tracks: in turn, or for a format-2 file, whose tracks
    // are patterns of their own, each the first track the import replaces.
    void AssignTicked();
    // Gives the named file tracks their device tracks, and ticks them; every other track gets
    // none. False with the message, and nothing changed, when the file has no such track, a
    // device track is not 1 to 8, or one is named twice.
    bool AssignTracks(std::span<const CTrackAssignment> assignment, std::string& message);

    // Fills leftOut. False, with nothing changed, when there is no target part, or with the
    // message when the file holds nothing for the tracks the import replaces.
    bool RunImport(std::string& message);
    void BuildImage();
    // False when the track was cut at the part's end, beat 682. What it leaves out or changes is
    // added to the counts.
    bool ConvertTrack(CMmt8Track& track, const CMidiFileTrack& smfTrack);
    void GetImportName(std::string& text) const;
    // File ticks to device ticks: by the division, or for a file timed in SMPTE frames by the
    // frame rate at the song's tempo.
    CTimeBase GetTimeBase() const;
    // The tempo the target song gets: the file's first, or 120.
    uint32_t GetSongTempo() const;
    void ShiftToZero();
    bool BuildMarkerList(CImportMarkerList& markers) const;

private:
    // Whether an image track that the import replaces has an event before time.
    bool HasEventsBefore(uint16_t time) const;
    // The image's events of [from, to) into part, which lasts at least until to.
    void CopySegment(CMmt8Part& part, uint16_t from, uint16_t to) const;
    // The image's events from from on into part, which lasts until its last note ends, in
    // whole beats, and in whole bars when the file has a time signature.
    void CopyRest(CMmt8Part& part, uint16_t from) const;
    // In device ticks, of the time signature in force at image time; 0 for none.
    uint32_t GetBarLength(uint32_t time) const;
    // Ticked file tracks without a device track, as "file tracks 3, 10-12 ...".
    void NoteTracksLeftOut();
    // "%u <what>s <where> were left out", in the singular for one, nothing for none.
    void NoteLeftOut(uint32_t count, const char* what, const char* where);
    // The text for one, or the "%u" text for more; nothing for none.
    void NoteCount(uint32_t count, const char* one, const char* many);
    // What the device keeps no place for: tempo changes, time signatures, texts.
    void NoteMetaLeftOut();
    // The report of everything the counts hold.
    void NoteCounts();
    // The target song's name and tempo.
    void SetTargetSong();
    // A format-2 file: each assigned track into a target part of its own, in order.
    bool ImportPatterns(std::string& message);

    CMmt8Document& document;
};

// A file's name without its folder (either separator ends it) and without its extension.
std::string FileStem(std::string_view path);

// The device tracks a selection names: the selected rows of a part's track list, else all.
uint8_t GetSelectedTracks(const CSelection& selection);
// Fills the job's target parts, track mask and target song from the selection.
void SetImportTargets(CMidiImport& job, const CMmt8Document& document, const CSelection& selection);
// False with "No tracks selected.\n", "Song %02u has no steps, so there is no part to import
// into.\n" or "No parts selected.\n" when the targets take nothing.
bool CheckImportTargets(const CMidiImport& job, std::string& message);

// A track is ticked for import, and so takes a device track, when it holds a channel event, or
// a sysex event while sysex events are imported.
bool IsTrackTicked(const CMidiFileTrack& track, bool importSysex);
// Gives the ticked tracks the device tracks enabled in trackMask, in ascending order; the
// others, and ticked tracks beyond the enabled ones, get 0.
void AssignTracks(CMidiFile& file, const std::vector<bool>& ticked, uint8_t trackMask);
