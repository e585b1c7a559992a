#include "ui/tools/ExportName.h"

#include "midifile/MidiExport.h"
#include "model/Mmt8Document.h"

namespace {

// Names are device bytes: byte n is U+00nn. A slash would name a folder.
std::string FileNameOf(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '/' || byte < 0x20) {
            text += '_';
        } else if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

std::string ProposeExportName(const CMmt8Document& document, const CMidiSelection& selection,
                              const CExportRequest& request) {
    // A root node keeps the list's own name.
    const bool wholeList =
        selection.kind == CMidiSelection::AllParts || selection.kind == CMidiSelection::AllSongs;
    std::string name;
    if (!wholeList && !request.songs.empty())
        name = FileNameOf(document.songs[request.songs.front().number].name);
    else if (!wholeList && !request.parts.empty())
        name = FileNameOf(document.parts[request.parts.front().number].name);
    if (name.empty() || name == "." || name == "..")
        name = request.songs.empty() ? "Parts" : "Songs";
    return name + ".mid";
}
