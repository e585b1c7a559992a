#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Value types, numbered as the registry export format numbers them in "hex(n):".
enum : uint32_t { kRegText = 1, kRegBinary = 3, kRegNumber = 4 };

struct CRegistryValue {
    std::string name; // "" is the key's default value, written as @
    uint32_t type = kRegBinary;
    std::vector<uint8_t> data;
};

// Keys addressed by their full path ("HKEY_CURRENT_USER\Software\..."), each holding typed values,
// kept as a text file in the registry export format ("REGEDIT4"). Names of keys and values
// compare without regard to ASCII letter case, as in the registry. The order of keys, values and
// comments is kept, so that a file edited by hand comes back as its author left it. A line that
// cannot be read is kept as a comment beginning with kUnreadableMark, in its place.
class CRegistryStore {
public:
    static constexpr std::string_view kUnreadableMark = "; unreadable: ";

    // Replaces the store's contents with the text of a file; returns how many lines could not be
    // read and were kept as comments.
    size_t Parse(std::string_view text);
    std::string Serialize() const;

    bool HasKey(std::string_view path) const;
    void CreateKey(std::string_view path);
    const CRegistryValue* FindValue(std::string_view path, std::string_view name) const;
    // Creates the key when it is missing; a new value goes behind the key's others.
    void SetValue(std::string_view path, std::string_view name, uint32_t type,
                  std::span<const uint8_t> data);
    bool DeleteValue(std::string_view path, std::string_view name);
    // Keeps a value that its reader cannot take as kUnreadableMark comments in front of it, so
    // that the value written over it does not lose what was there; returns the lines kept.
    size_t KeepAsUnreadable(std::string_view path, std::string_view name);
    // The values of a key in their order; empty when the key is missing.
    std::vector<const CRegistryValue*> Values(std::string_view path) const;

private:
    struct Entry {
        bool isComment = false;
        bool removed = false; // a deleted value, left in place so that no index moves
        std::string line;     // a comment line as it stands
        CRegistryValue value;
    };
    struct Key {
        std::string path; // empty for lines that belong to no readable key
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> values; // lower-case name: its entry
    };

    Key* Find(std::string_view path);
    const Key* Find(std::string_view path) const;
    Key& AddKey(std::string_view path);
    static Entry* FindEntry(Key& key, std::string_view name);

    std::vector<Key> keys;
    std::unordered_map<std::string, size_t> keyIndex; // lower-case path: its key
};
