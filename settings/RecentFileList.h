#pragma once

#include "settings/RegistryKey.h"

#include <cstdint>
#include <string>
#include <vector>

// The File menu's list of recently opened files, most recent first, stored under the subkey
// "Recent Document List" as "DocumentCount" (the list's maximum) and "Document1".."Document<n>".
class CRecentFileList {
public:
    static constexpr const char* kSubkey = "Recent Document List";
    static constexpr uint32_t kDefaultMaximum = 4;
    // The menu has command ids for this many entries.
    static constexpr uint32_t kMaximumLimit = 16;
    // Longer stored paths are passed over when the list is read.
    static constexpr size_t kMaxPathChars = 260;

    // The path becomes the first entry; an older entry for the same path goes, and so does the
    // oldest when the list is full.
    void Add(const std::string& path);
    void Remove(size_t index);
    void Clear() { entries.clear(); }

    // The stored count becomes the maximum (when 1..16); the stored entries are taken in from
    // the last to the first, so that "Document1" ends up first.
    void Read(CRegistryKey& key);
    // Failures are ignored.
    void Write(CRegistryKey& key) const;

    const std::vector<std::string>& Entries() const { return entries; }
    uint32_t Maximum() const { return maximum; }

private:
    std::vector<std::string> entries;
    uint32_t maximum = kDefaultMaximum;
};
