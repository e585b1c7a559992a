// Any text as the settings file, which users edit by hand: reading it, writing it and reading
// that again must give the same values, and what is written must read back whole.

#include "settings/RegistryStore.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kKeys[] = {
    "HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane",
    "HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane\\Recent Document List",
};

bool SameValues(const CRegistryStore& a, const CRegistryStore& b, std::string_view key) {
    const auto first = a.Values(key);
    const auto second = b.Values(key);
    if (first.size() != second.size())
        return false;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i]->name != second[i]->name || first[i]->type != second[i]->type ||
            first[i]->data != second[i]->data)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CRegistryStore read;
    read.Parse(text);
    const std::string written = read.Serialize();
    CRegistryStore again;
    if (again.Parse(written) != 0)
        std::abort(); // the program wrote a line it cannot read
    for (std::string_view key : kKeys) {
        if (!SameValues(read, again, key))
            std::abort();
    }
    if (again.Serialize() != written)
        std::abort();
    return 0;
}
