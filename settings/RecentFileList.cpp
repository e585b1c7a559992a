/*
 * Keeps the recent paths newest first in a vector and carries them to and from numbered registry
 * values, with Read rebuilding the order by passing the stored paths through Add.
 */
#include "settings/RecentFileList.h"

#include "streams/Format.h"

#include <algorithm>

namespace {

std::string EntryName(uint32_t i) {
    return Format("Document%u", i);
}

size_t CharacterCount(const std::string& text) {
    // Counts the bytes that start a UTF-8 character, so the two bytes of "é" count as one.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

void CRecentFileList::Add(const std::string& path) {
    // Paths on Linux differ by letter case, so only the very same path is the same entry.
    std::erase(entries, path);
    // Makes room for one: with a maximum of 4 and four entries, the list is cut to 3 before the
    // insert.
    if (entries.size() >= maximum)
        entries.resize(maximum > 0 ? maximum - 1 : 0);
    entries.insert(entries.begin(), path);
}

void CRecentFileList::Remove(size_t index) {
    if (index < entries.size())
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CRecentFileList::Read(CRegistryKey& key) {
    CRegistryValue value;
    if (key.QueryValue(kSubkey, "DocumentCount", value) == kRegOk && value.data.size() <= 4) {
        uint32_t count = 0;
        for (size_t i = 0; i < value.data.size(); ++i)
            count |= static_cast<uint32_t>(value.data[i]) << (8 * i);
        if (count >= 1 && count <= kMaximumLimit)
            maximum = count;
    }
    entries.clear();
    for (uint32_t i = maximum; i >= 1; --i) {
        // A gap in the numbers is passed over; Write closes it later by numbering from 1 again.
        if (key.QueryValue(kSubkey, EntryName(i), value) != kRegOk)
            continue;
        const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
        const std::string path(value.data.begin(), end);
        if (!path.empty() && CharacterCount(path) <= kMaxPathChars)
            Add(path);
    }
}

void CRecentFileList::Write(CRegistryKey& key) const {
    key.WriteDword(kSubkey, "DocumentCount", maximum);
    uint32_t i = 1;
    for (const std::string& path : entries)
        key.WriteString(kSubkey, EntryName(i++), path);
    // After three entries i is 4, so Document4 to Document16 are removed and no stale path comes
    // back at the next Read.
    for (; i <= kMaximumLimit; ++i)
        key.DeleteValue(kSubkey, EntryName(i));
}
