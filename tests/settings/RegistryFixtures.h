#pragma once

#include "settings/RegistryKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

inline const std::string kKey = "HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane";
inline const std::string kRecent = kKey + "\\Recent Document List";

// Raw value data as the store keeps it: a text with its closing zero, a little-endian number.
inline std::vector<uint8_t> Text(const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

inline std::vector<uint8_t> Number(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
}

// A key whose store is in memory only.
struct MemoryKey : CRegistryKey {
    MemoryKey() : CRegistryKey("Tamsel", "Orvane", "") {}
    void Put(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
        GetStore().SetValue(kKey, name, type, data);
    }
    const CRegistryValue* Stored(const std::string& name) {
        return GetStore().FindValue(kKey, name);
    }
};

} // namespace test
