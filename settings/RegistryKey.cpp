/*
 * Gives the program's registry key a home in a text file: a CRegistryStore holds the values, and
 * this code adds the path prefix, type and size checks, defaults and file handling. The
 * constructor parses the file into the store; reads and writes then work in memory until Save,
 * which the destructor also calls. A nonzero fileError, set while loading, makes reads and writes
 * fail and stops Save, so a file that could not be read is not replaced. Reading a number or text
 * with a default can also write, since the default is stored for a missing or unfit value.
 */
#include "settings/RegistryKey.h"

#include "streams/DiskFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr std::string_view kHive = "HKEY_CURRENT_USER\\";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// UTF-8 characters, a zero byte counting as one.
size_t CharacterCount(const std::vector<uint8_t>& data) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The terminating zero is
    // counted, so the limit of 256 in ReadString leaves room for 255 characters besides it.
    return static_cast<size_t>(
        std::count_if(data.begin(), data.end(), [](uint8_t b) { return (b & 0xC0) != 0x80; }));
}

} // namespace

std::string SettingsFilePath(const char* vendor, const char* program) {
    const std::string file = std::string(program) + ".reg";
    // This variable names the folder itself, so no vendor folder is added, unlike in the path
    // built at the end.
    const std::string own = Environment("ORVANE_CONFIG_DIR");
    if (!own.empty())
        return (std::filesystem::path(own) / file).string();
    std::string config = Environment("XDG_CONFIG_HOME");
    // Relative paths in this variable are to be ignored.
    if (config.empty() || config.front() != '/') {
        // Without HOME the user database supplies the folder. If that fails too, the empty result
        // makes the store live in memory only.
        std::string home = Environment("HOME");
        if (home.empty()) {
            if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
                home = user->pw_dir;
        }
        if (home.empty())
            return "";
        config = (std::filesystem::path(home) / ".config").string();
    }
    return (std::filesystem::path(config) / vendor / file).string();
}

CRegistryKey::CRegistryKey(const char* vendor, const char* program)
    : CRegistryKey(vendor, program, SettingsFilePath(vendor, program)) {}

CRegistryKey::CRegistryKey(const char* vendor, const char* program, const std::string& file)
    : path(std::string("Software\\") + vendor + '\\' + program), filePath(file) {
    // Loading comes first because Parse discards the keys the store held before.
    LoadFile();
    if (fileError == 0)
        store.CreateKey(KeyPath(""));
}

// Save returns false without setting saveMessage when the path is empty or the file could not be
// read; the test of the message keeps those cases quiet.
CRegistryKey::~CRegistryKey() {
    // The last chance to save: a change lost here is said once, not lost without a word.
    if (!Save() && !saveMessage.empty()) {
        std::fprintf(stderr, "Can't save the settings, so the changes of this run are lost: %s",
                     saveMessage.c_str());
    }
}

void CRegistryKey::LoadFile() {
    if (filePath.empty())
        return;
    CDiskFile file;
    if (!file.Open(filePath, fileMessage, CDiskFile::Access::Read,
                   CDiskFile::Creation::OpenExisting)) {
        // A missing file is no error: fileError stays 0, so the key is usable, and fileExisted
        // stays false, so the first Save writes the file whatever it holds.
        if (file.GetErrorCode() == ENOENT) {
            fileMessage.clear(); // the first start
            return;
        }
        fileError = file.GetErrorCode();
        return;
    }
    std::string text;
    char chunk[65536];
    uint32_t got = 0;
    // A short read ends the loop; a file of exactly 65536 bytes takes one more round.
    do {
        if (!file.Read(chunk, sizeof chunk, fileMessage, &got)) {
            // EIO stands in when the file object has no code, because a fileError of 0 would let
            // Save write over the file.
            fileError = file.GetErrorCode() != 0 ? file.GetErrorCode() : EIO;
            return;
        }
        text.append(chunk, got);
    } while (got == sizeof chunk);
    fileExisted = true;
    // The raw text is kept, not a serialised form, so a file laid out differently by hand is
    // rewritten at the next Save even when its values are the same.
    fileText = text;
    keptLines = store.Parse(text);
}

bool CRegistryKey::Save() {
    if (filePath.empty() || fileError != 0)
        return false;
    const std::string text = store.Serialize();
    if (fileExisted && text == fileText)
        return true;
    std::error_code ignored;
    // The error is dropped here because the save below decides the result and supplies the
    // message.
    std::filesystem::create_directories(std::filesystem::path(filePath).parent_path(), ignored);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    if (!SaveFileAtomically(filePath, bytes, saveMessage))
        return false;
    saveMessage.clear();
    fileExisted = true;
    // Later saves compare with what was just written, so a second Save without changes does not
    // touch the file.
    fileText = text;
    return true;
}

std::string CRegistryKey::KeyPath(std::string_view subkey) const {
    std::string key = std::string(kHive) + path;
    if (!subkey.empty())
        key += '\\' + std::string(subkey);
    return key;
}

uint32_t CRegistryKey::WriteDword(std::string_view subkey, std::string_view name, uint32_t value) {
    // Lowest byte first: 300 is stored as 2C 01 00 00.
    const uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (fileError != 0)
        return fileError;
    store.SetValue(KeyPath(subkey), name, kRegNumber, data);
    return kRegOk;
}

uint32_t CRegistryKey::WriteString(std::string_view subkey, std::string_view name,
                                   const std::string& text) {
    if (fileError != 0)
        return fileError;
    // Copies up to the first zero byte and adds that zero: "ab" is stored as 61 62 00, and
    // whatever follows an embedded zero is dropped.
    std::vector<uint8_t> data(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
    store.SetValue(KeyPath(subkey), name, kRegText, data);
    return kRegOk;
}

uint32_t CRegistryKey::WriteBinary(std::string_view subkey, std::string_view name, const void* data,
                                   uint32_t size) {
    if (fileError != 0)
        return fileError;
    const auto* bytes = static_cast<const uint8_t*>(data);
    store.SetValue(KeyPath(subkey), name, kRegBinary, std::span<const uint8_t>(bytes, size));
    return kRegOk;
}

uint32_t CRegistryKey::QueryValue(std::string_view subkey, std::string_view name,
                                  CRegistryValue& value) const {
    if (fileError != 0)
        return fileError;
    const CRegistryValue* found = store.FindValue(KeyPath(subkey), name);
    if (!found)
        return ENOENT;
    // Copied, so the caller's value does not depend on later changes to the store.
    value = *found;
    return kRegOk;
}

uint32_t CRegistryKey::DeleteValue(std::string_view subkey, std::string_view name) {
    if (fileError != 0)
        return fileError;
    return store.DeleteValue(KeyPath(subkey), name) ? kRegOk : uint32_t{ENOENT};
}

uint32_t CRegistryKey::ReadDword(std::string_view subkey, std::string_view name, uint32_t& value,
                                 uint32_t defaultValue) {
    value = defaultValue;
    if (fileError != 0)
        return fileError;
    CRegistryValue stored;
    const bool found = QueryValue(subkey, name, stored) == kRegOk;
    // Shorter data is accepted: the bytes 2C 01 give 300, and an empty value gives 0. More than
    // four bytes would need shifts past the 32 bits.
    if (found && stored.data.size() <= 4) {
        uint32_t number = 0;
        for (size_t i = 0; i < stored.data.size(); ++i)
            number |= static_cast<uint32_t>(stored.data[i]) << (8 * i);
        value = number;
        return kRegOk;
    }
    // This has to happen before the default is written, because WriteDword overwrites the old data
    // in place.
    if (found)
        keptLines += store.KeepAsUnreadable(KeyPath(subkey), name);
    return WriteDword(subkey, name, defaultValue);
}

uint32_t CRegistryKey::ReadString(std::string_view subkey, std::string_view name, std::string& text,
                                  const std::string& defaultText) {
    text = defaultText;
    if (fileError != 0)
        return fileError;
    CRegistryValue stored;
    const bool found = QueryValue(subkey, name, stored) == kRegOk;
    // A number or raw bytes would come out as control characters.
    if (found && stored.type == kRegText && CharacterCount(stored.data) <= kTextBufferChars) {
        // The text ends at the first zero byte; data without one is taken whole.
        const auto end = std::find(stored.data.begin(), stored.data.end(), uint8_t{0});
        text.assign(stored.data.begin(), end);
        return kRegOk;
    }
    if (found)
        keptLines += store.KeepAsUnreadable(KeyPath(subkey), name);
    return WriteString(subkey, name, text);
}

uint32_t CRegistryKey::ReadBinary(std::string_view subkey, std::string_view name, void* data,
                                  uint32_t size) {
    CRegistryValue stored;
    const uint32_t result = QueryValue(subkey, name, stored);
    if (result != kRegOk)
        return result;
    // Checked before the copy, so the caller's buffer is untouched on failure and can hold a
    // default.
    if (stored.type != kRegBinary || stored.data.size() != size)
        return EINVAL;
    std::copy(stored.data.begin(), stored.data.end(), static_cast<uint8_t*>(data));
    return kRegOk;
}

void CRegistryKey::ReadBoolValue(uint32_t& field, std::string_view name) {
    ReadNumberValue(field, name, 0, 1);
}

void CRegistryKey::ReadNumberValue(uint32_t& field, std::string_view name, uint32_t min,
                                   uint32_t max) {
    uint32_t number = 0;
    // The field serves as the default, so an absent value is stored with the field's content. A
    // stored number outside the range is ignored but stays in the store.
    if (ReadDword("", name, number, field) == kRegOk && number >= min && number <= max)
        field = number;
}

void CRegistryKey::ReadTextValue(std::string& field, std::string_view name) {
    std::string text;
    // The result can be ignored: text ends up as the stored text or as the field's own content,
    // also when fileError is set.
    ReadString("", name, text, field);
    field = text;
}

void CRegistryKey::WriteNumberValue(uint32_t field, std::string_view name) {
    WriteDword("", name, field);
}

void CRegistryKey::WriteTextValue(const std::string& field, std::string_view name) {
    WriteString("", name, field);
}
