#include "ui/tools/ExportName.h"

#include "midifile/MidiExport.h"
#include "model/Latin1.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"

#include <algorithm>
#include <cctype>

namespace {

// Names are device bytes, shown as Latin-1; a slash would name a folder.
std::string FileNameOf(const std::string& name) {
    // Replacing after the conversion is harmless to accented letters, as every byte of a
    // multi-byte UTF-8 character is 0x80 or more. The cast keeps those bytes from counting as
    // negative, hence below 0x20.
    std::string text = Latin1ToUtf8(name);
    for (char& c : text) {
        if (c == '/' || (static_cast<unsigned char>(c) < 0x20))
            c = '_';
    }
    // Leading spaces go, so "  A/B" ends as "A_B"; a name of spaces only becomes empty and takes
    // the fallback.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

std::string ProposeExportName(const CMmt8Document& document, const CSelection& selection,
                              const CExportRequest& request) {
    // A root node keeps the list's own name.
    const bool wholeList = !selection.inList && (selection.nodeKind == NodeKind::Parts ||
                                                 selection.nodeKind == NodeKind::Songs);
    std::string name;
    if (!wholeList && !request.songs.empty())
        name = FileNameOf(document.songs[request.songs.front().number].name);
    else if (!wholeList && !request.parts.empty())
        name = FileNameOf(document.parts[request.parts.front().number].name);
    if (name.empty() || name == "." || name == "..")
        name = request.songs.empty() ? "Parts" : "Songs";
    // A name that already ends in the suffix keeps it once.
    const std::string suffix = ".mid";
    if (name.size() > suffix.size() &&
        std::equal(suffix.begin(), suffix.end(),
                   name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; }))
        return name;
    return name + suffix;
}
