/*
 * Moves the program's options between fields and a CRegistryKey, using tables that pair a stored
 * name with a member pointer, so that loading and saving are loops over the same rows. The
 * constructor fills the fields with the table's defaults and then loads, since a read falls back
 * on whatever the field holds at that moment. The destructor saves into the key, which must
 * therefore outlive the settings object. The free functions do similar work for the import
 * options, window placement, splitter position and part view; they keep no state, and their binary
 * values are little-endian 32-bit words.
 */
#include "settings/AppSettings.h"

#include "streams/Format.h"

#include <algorithm>
#include <array>

namespace {

using Kind = CAppSettings::Kind;
using S = CAppSettings;

constexpr uint32_t kAny = 0xFFFFFFFF;

// The MIDI numbers come from the devices' own table.
constexpr CAppSettings::Setting MidiNumber(const MidiNumberSetting& rule, uint32_t S::*field) {
    // The initialiser is positional and follows the members of Setting; the flag and text pointers
    // stay null because Kind::Number selects the number pointer.
    return {rule.name,         Kind::Number, field,    nullptr, nullptr,
            rule.defaultValue, nullptr,      rule.min, rule.max};
}

// clang-format off
const CAppSettings::Setting kSettings[] = {
    {"LoadDeviceOnStart",      Kind::Bool,   nullptr,         &S::loadDeviceOnStart,      nullptr,           0,  nullptr,   0, 1},
    {"LoadLastFileOnStart",    Kind::Bool,   nullptr,         &S::loadLastFileOnStart,    nullptr,           0,  nullptr,   0, 1},
    {"ShowToolBarButtonText",  Kind::Bool,   nullptr,         &S::showToolBarButtonText,  nullptr,           0,  nullptr,   0, 1},
    {"ShowMidiNoteName",       Kind::Bool,   nullptr,         &S::showMidiNoteName,       nullptr,           1,  nullptr,   0, 1},
    {"ShowMidiProgramName",    Kind::Bool,   nullptr,         &S::showMidiProgramName,    nullptr,           1,  nullptr,   0, 1},
    {"ShowMidiControllerName", Kind::Bool,   nullptr,         &S::showMidiControllerName, nullptr,           1,  nullptr,   0, 1},
    {"MidiInDevice",           Kind::Text,   nullptr,         nullptr,                    &S::midiInDevice,  0,  "",        0, 0},
    MidiNumber(kMidiInBufSize, &S::midiInBufSize),
    MidiNumber(kMidiInBufNumber, &S::midiInBufNumber),
    {"MidiOutDevice",          Kind::Text,   nullptr,         nullptr,                    &S::midiOutDevice, 0,  "",        0, 0},
    MidiNumber(kMidiOutBufSize, &S::midiOutBufSize),
    MidiNumber(kMidiOutBufNumber, &S::midiOutBufNumber),
    MidiNumber(kMidiOutSyxDelay, &S::midiOutSyxDelay),
    MidiNumber(kMidiOutBufDelay, &S::midiOutBufDelay),
    {"FixedFontName",          Kind::Text,   nullptr,         nullptr,                    &S::fixedFontName, 0,  "Courier", 0, 0},
    {"FixedFontSize",          Kind::Number, &S::fixedFontSize, nullptr,                  nullptr,           10, nullptr,   0, kAny},
};
// clang-format on

struct ImportOption {
    const char* name;
    bool ImportOptions::*field;
};
// A new import option needs one row here, as the reading and the writing loop both run over this
// table.
const ImportOption kImportOptions[] = {
    {"ImportAftertouchEvents", &ImportOptions::importAftertouch},
    {"ImportSysexEvents", &ImportOptions::importSysex},
    {"ImportMarkersAsParts", &ImportOptions::markersAsParts},
    {"ImportSetStartTimeToZero", &ImportOptions::startAtZero},
    {"ImportIgnoreChannelSpec", &ImportOptions::ignoreChannelPrefix},
    {"ImportExplodeType0Midi", &ImportOptions::explodeType0},
};

constexpr const char* kPlacementName = "MainFramePlacement";
constexpr const char* kSplitterName = "SplitterPosition";
constexpr uint32_t kPlacementSize = 44;

// Lowest byte first, whatever the machine's own byte order: 240 becomes F0 00 00 00.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A flag is stored as 0 or 1; any other number leaves it as it was.
void ReadFlag(CRegistryKey& key, bool& flag, const char* name) {
    // The current flag goes in as the fallback, so an absent value leaves it unchanged and also
    // enters the store as 0 or 1.
    uint32_t number = flag ? 1 : 0;
    key.ReadBoolValue(number, name);
    flag = number != 0;
}

uint32_t GetU32(const uint8_t* at) {
    // The top byte is widened before its shift, because as an int a byte of 0x80 or more shifted
    // by 24 would run into the sign bit.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

std::span<const CAppSettings::Setting> CAppSettings::Settings() {
    return kSettings;
}

CAppSettings::CAppSettings(CRegistryKey& registryKey) : key(registryKey) {
    for (const Setting& setting : kSettings) {
        // The kind decides which of the three member pointers is set; following one of the null
        // ones would be undefined behaviour.
        if (setting.kind == Kind::Text)
            this->*setting.text = setting.defaultText;
        else if (setting.kind == Kind::Bool)
            this->*setting.flag = setting.defaultNumber != 0;
        else
            this->*setting.number = setting.defaultNumber;
    }
    // Must come after the loop: the reads take the current fields as defaults and would otherwise
    // work on uninitialised numbers and flags.
    Load();
}

CAppSettings::~CAppSettings() {
    Save();
}

void CAppSettings::Load() {
    // Loading can change the store as well: a missing or unreadable value is written there with
    // the field's present content. A number outside min..max just leaves the field alone.
    for (const Setting& setting : kSettings) {
        if (setting.kind == Kind::Text)
            key.ReadTextValue(this->*setting.text, setting.name);
        else if (setting.kind == Kind::Bool)
            ReadFlag(key, this->*setting.flag, setting.name);
        else
            key.ReadNumberValue(this->*setting.number, setting.name, setting.min, setting.max);
    }
}

void CAppSettings::Save() {
    // Stops before the two font rows, so a row that is to be saved must stand among the first 14.
    // Loading still puts absent font values into the store, which is how they can reach the file.
    for (size_t i = 0; i < kSavedCount; ++i) {
        const Setting& setting = kSettings[i];
        if (setting.kind == Kind::Text)
            key.WriteTextValue(this->*setting.text, setting.name);
        else if (setting.kind == Kind::Bool)
            key.WriteNumberValue(this->*setting.flag ? 1 : 0, setting.name);
        else
            key.WriteNumberValue(this->*setting.number, setting.name);
    }
}

// The initialiser is positional, so this order has to match the members of MidiSettings.
MidiSettings CAppSettings::GetMidiSettings() const {
    return {midiInDevice,   midiInBufSize,    midiInBufNumber, midiOutDevice,
            midiOutBufSize, midiOutBufNumber, midiOutSyxDelay, midiOutBufDelay};
}

std::string CAppSettings::GetValueText(const Setting& setting) const {
    if (setting.kind == Kind::Text)
        return '"' + this->*setting.text + '"';
    if (setting.kind == Kind::Bool)
        return this->*setting.flag ? "1" : "0";
    return Format("%u", this->*setting.number);
}

void ReadImportOptions(CRegistryKey& key, ImportOptions& options) {
    // An option absent from the key keeps what the caller put into options, so the fields must be
    // initialised beforehand.
    for (const ImportOption& option : kImportOptions)
        ReadFlag(key, options.*option.field, option.name);
}

void WriteImportOptions(CRegistryKey& key, const ImportOptions& options) {
    for (const ImportOption& option : kImportOptions)
        key.WriteNumberValue(options.*option.field ? 1 : 0, option.name);
}

bool ReadWindowPlacement(CRegistryKey& key, WindowPlacement& placement) {
    std::array<uint8_t, kPlacementSize> bytes{};
    if (key.ReadBinary("", kPlacementName, bytes.data(), kPlacementSize) != kRegOk)
        return false;
    // Eleven words of four bytes make up the 44. Word n starts at byte 4 * n, so words[3], which
    // becomes minX, comes from bytes 12 to 15.
    const uint32_t words[11] = {GetU32(&bytes[0]),  GetU32(&bytes[4]),  GetU32(&bytes[8]),
                                GetU32(&bytes[12]), GetU32(&bytes[16]), GetU32(&bytes[20]),
                                GetU32(&bytes[24]), GetU32(&bytes[28]), GetU32(&bytes[32]),
                                GetU32(&bytes[36]), GetU32(&bytes[40])};
    // Coordinates may be negative; the cast turns the bytes FF FF FF FF back into -1.
    auto i32 = [](uint32_t word) { return static_cast<int32_t>(word); };
    placement = {words[0],      words[1],      words[2],      i32(words[3]),
                 i32(words[4]), i32(words[5]), i32(words[6]), i32(words[7]),
                 i32(words[8]), i32(words[9]), i32(words[10])};
    return true;
}

void WriteWindowPlacement(CRegistryKey& key, const WindowPlacement& p) {
    // The order is the stored layout and has to stay the same as in ReadWindowPlacement.
    const uint32_t words[11] = {p.length,
                                p.flags,
                                p.showCmd,
                                static_cast<uint32_t>(p.minX),
                                static_cast<uint32_t>(p.minY),
                                static_cast<uint32_t>(p.maxX),
                                static_cast<uint32_t>(p.maxY),
                                static_cast<uint32_t>(p.left),
                                static_cast<uint32_t>(p.top),
                                static_cast<uint32_t>(p.right),
                                static_cast<uint32_t>(p.bottom)};
    std::array<uint8_t, kPlacementSize> bytes{};
    for (size_t i = 0; i < 11; ++i)
        PutU32(&bytes[4 * i], words[i]);
    key.WriteBinary("", kPlacementName, bytes.data(), kPlacementSize);
}

int32_t ReadSplitterPosition(CRegistryKey& key) {
    uint8_t bytes[4] = {};
    // Unlike the number reads, a failed binary read stores nothing, so the default stays out of
    // the file until a position is written.
    if (key.ReadBinary("", kSplitterName, bytes, sizeof bytes) != kRegOk)
        return kDefaultSplitterPosition;
    return static_cast<int32_t>(GetU32(bytes));
}

void WriteSplitterPosition(CRegistryKey& key, int32_t position) {
    uint8_t bytes[4];
    PutU32(bytes, static_cast<uint32_t>(position));
    key.WriteBinary("", kSplitterName, bytes, sizeof bytes);
}

namespace {

constexpr const char* kPartViewShownName = "ShowPartView";
constexpr const char* kPartViewSplitterName = "PartViewSplitterPosition";
constexpr const char* kPartViewBeatsName = "PartViewBeatsPerBar";
constexpr const char* kPartViewGridName = "PartViewGrid";

} // namespace

void ReadPartViewSettings(CRegistryKey& key, PartViewSettings& view) {
    ReadFlag(key, view.shown, kPartViewShownName);
    // Stored as the other splitter is: four little-endian bytes.
    uint8_t bytes[4] = {};
    if (key.ReadBinary("", kPartViewSplitterName, bytes, sizeof bytes) == kRegOk) {
        const auto height = static_cast<int32_t>(GetU32(bytes));
        // A word of 80000000 or above reads as negative and becomes 0, the same value as for a bar
        // not yet moved.
        view.listHeight = height >= 0 ? height : 0;
    }
    // A stored 20 lies outside 1..16, so the field keeps its value, and the 20 stays in the store
    // until the next write.
    key.ReadNumberValue(view.beatsPerBar, kPartViewBeatsName, 1, 16);
    key.ReadNumberValue(view.gridStep, kPartViewGridName, 0, 7);
}

void WritePartViewSettings(CRegistryKey& key, const PartViewSettings& view) {
    key.WriteNumberValue(view.shown ? 1 : 0, kPartViewShownName);
    uint8_t bytes[4];
    // Clamped before the cast, since -5 would otherwise be stored as FB FF FF FF.
    PutU32(bytes, static_cast<uint32_t>(std::max(view.listHeight, 0)));
    key.WriteBinary("", kPartViewSplitterName, bytes, sizeof bytes);
    key.WriteNumberValue(view.beatsPerBar, kPartViewBeatsName);
    key.WriteNumberValue(view.gridStep, kPartViewGridName);
}
