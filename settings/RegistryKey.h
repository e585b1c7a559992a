#pragma once

#include "settings/RegistryStore.h"

#include <cstdint>
#include <string>
#include <string_view>

// Result codes of the key's operations: 0, or the system's error number.
enum : uint32_t { kRegOk = 0 };

// The program's key "Software\<vendor>\<program>" of the current user. On Linux the keys live in
// one text file in the registry export format, read when the object is built and written when
// it is destroyed; when that last write fails, the destructor says so on standard error. A file
// that exists but cannot be read makes every read yield its default and is never written over.
class CRegistryKey {
public:
    // The key in the user's settings file at its usual place (SettingsFilePath).
    CRegistryKey(const char* vendor, const char* program);
    // The key in the file at filePath; with an empty path the store lives in memory only.
    CRegistryKey(const char* vendor, const char* program, const std::string& filePath);
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    virtual ~CRegistryKey();

    // Each takes a subkey relative to the program's key ("" for none) and opens the key,
    // creating it when missing.
    uint32_t WriteDword(std::string_view subkey, std::string_view name, uint32_t value);
    uint32_t WriteString(std::string_view subkey, std::string_view name, const std::string& text);
    uint32_t WriteBinary(std::string_view subkey, std::string_view name, const void* data,
                         uint32_t size);
    // The value's data, whatever its type, as a little-endian number of at most 4 bytes; on
    // failure the default is written and that write's result returned. A value that is there
    // but cannot be read stays in the file as an unreadable-line comment.
    uint32_t ReadDword(std::string_view subkey, std::string_view name, uint32_t& value,
                       uint32_t defaultValue);
    // The value's text, when it is a text and fits a buffer of kTextBufferChars characters (its
    // terminating zero included); on failure as ReadDword.
    uint32_t ReadString(std::string_view subkey, std::string_view name, std::string& text,
                        const std::string& defaultText);
    // Only raw bytes of exactly size bytes; nothing is written on failure.
    uint32_t ReadBinary(std::string_view subkey, std::string_view name, void* data, uint32_t size);
    // Reads without writing back, and removes a value: for the recent-file list.
    uint32_t QueryValue(std::string_view subkey, std::string_view name,
                        CRegistryValue& value) const;
    uint32_t DeleteValue(std::string_view subkey, std::string_view name);

    // Setting helpers on the program's key itself; none reports a result.
    void ReadBoolValue(uint32_t& field, std::string_view name);
    void ReadNumberValue(uint32_t& field, std::string_view name, uint32_t min, uint32_t max);
    void ReadTextValue(std::string& field, std::string_view name);
    void WriteNumberValue(uint32_t field, std::string_view name);
    void WriteTextValue(const std::string& field, std::string_view name);

    // Writes the file now (the destructor does it too); false when it cannot be written (then
    // GetSaveMessage says why), or when it could not be read and so is left alone.
    bool Save();
    const std::string& GetSaveMessage() const { return saveMessage; }

    const std::string& GetPath() const { return path; }
    const std::string& GetFilePath() const { return filePath; }
    // 0, or why the file could not be read; GetFileMessage gives the whole text.
    uint32_t GetFileError() const { return fileError; }
    const std::string& GetFileMessage() const { return fileMessage; }
    // Lines of the file, and values the settings could not take, kept in it as comments.
    size_t GetKeptLineCount() const { return keptLines; }
    const CRegistryStore& GetStore() const { return store; }
    CRegistryStore& GetStore() { return store; }

    static constexpr uint32_t kTextBufferChars = 256;

private:
    std::string KeyPath(std::string_view subkey) const;
    void LoadFile();

    std::string path; // "Software\<vendor>\<program>", without the hive
    std::string filePath;
    CRegistryStore store;
    bool fileExisted = false;
    std::string fileText; // as read, so that an unchanged store leaves the file alone
    uint32_t fileError = 0;
    std::string fileMessage;
    size_t keptLines = 0;
    std::string saveMessage;
};

// Where the settings file of vendor/program lives: $ORVANE_CONFIG_DIR/<program>.reg when that
// variable is set, else $XDG_CONFIG_HOME/<vendor>/<program>.reg with ~/.config when the
// variable is unset, empty or not an absolute path. Empty when no home folder is known.
std::string SettingsFilePath(const char* vendor, const char* program);
