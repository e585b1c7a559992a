#pragma once

#include "midi/MidiSettings.h"
#include "midifile/MidiImport.h"
#include "model/Selection.h"
#include "settings/RegistryKey.h"

#include <cstdint>
#include <span>
#include <string>

// The program's options, read from the key when built and written back when destroyed.
class CAppSettings {
public:
    enum class Kind { Bool, Number, Text };
    // One setting: its stored name, its field, its default and the numbers accepted when read;
    // a flag is stored as the number 0 or 1.
    struct Setting {
        const char* name;
        Kind kind;
        uint32_t CAppSettings::*number;
        bool CAppSettings::*flag;
        std::string CAppSettings::*text;
        uint32_t defaultNumber;
        const char* defaultText;
        uint32_t min;
        uint32_t max;
    };
    // The settings in the order in which they are held, read and written.
    static std::span<const Setting> Settings();
    // Save writes the first kSavedCount; the font can be changed only in the stored file.
    static constexpr size_t kSavedCount = 14;

    explicit CAppSettings(CRegistryKey& key);
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;
    ~CAppSettings();

    void Load();
    void Save();

    MidiSettings GetMidiSettings() const;
    // The setting's value as text, for listings: a number, or a text in quotes.
    std::string GetValueText(const Setting& setting) const;

    NodeKey currentNode;
    std::string commandLine;

    bool loadDeviceOnStart;
    bool loadLastFileOnStart;
    bool showToolBarButtonText;
    bool showMidiNoteName;
    bool showMidiProgramName;
    bool showMidiControllerName;
    std::string midiInDevice;
    uint32_t midiInBufSize;
    uint32_t midiInBufNumber;
    std::string midiOutDevice;
    uint32_t midiOutBufSize;
    uint32_t midiOutBufNumber;
    uint32_t midiOutSyxDelay;
    uint32_t midiOutBufDelay;
    std::string fixedFontName;
    uint32_t fixedFontSize;

private:
    CRegistryKey& key;
};

// The options of the Standard MIDI File import, kept by its dialog beside the settings.
void ReadImportOptions(CRegistryKey& key, ImportOptions& options);
void WriteImportOptions(CRegistryKey& key, const ImportOptions& options);

// The main window's placement record, stored as 44 little-endian bytes.
struct WindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 1; // 1 normal, 2 minimized, 3 maximized
    int32_t minX = 0, minY = 0;
    int32_t maxX = 0, maxY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// False, leaving placement alone, when the value is absent or not raw bytes of 44.
bool ReadWindowPlacement(CRegistryKey& key, WindowPlacement& placement);
void WriteWindowPlacement(CRegistryKey& key, const WindowPlacement& placement);

constexpr int32_t kDefaultSplitterPosition = 240;
// The splitter bar's position in pixels; 240 when the value is absent or not raw bytes of 4.
int32_t ReadSplitterPosition(CRegistryKey& key);
void WriteSplitterPosition(CRegistryKey& key, int32_t position);

// The part view below the list: whether it is shown, the list's height above it (0 until the
// user moves the bar), and its bars and grid.
struct PartViewSettings {
    bool shown = true;
    int32_t listHeight = 0;
    uint32_t beatsPerBar = 4; // 1..16
    uint32_t gridStep = 2;    // the grid's note value, 0..7 from 1/4 to 1/32 triplets
};
// A value that is absent or out of its range keeps the field's default.
void ReadPartViewSettings(CRegistryKey& key, PartViewSettings& view);
void WritePartViewSettings(CRegistryKey& key, const PartViewSettings& view);
