// Any bytes as clipboard data of each format, pasted on the tree and on the list, and read as
// copied notes.

#include "model/Clipboard.h"
#include "model/Mmt8Document.h"
#include "model/NoteClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMmt8Document document;
    const std::span<const uint8_t> block(data, size);
    const uint32_t rows[] = {3, 1};
    std::string message;
    for (NodeKind kind : {NodeKind::Parts, NodeKind::OnePart, NodeKind::Songs, NodeKind::OneSong}) {
        PasteOnTree(document, kind, 97, block, message);
        PasteOnList(document, kind, 98, rows, block, message);
    }
    for (NodeKind kind : {NodeKind::Parts, NodeKind::OnePart, NodeKind::Songs, NodeKind::OneSong})
        CopyFromTree(document, kind, 1);
    NoteClip notes;
    if (ReadNotesClipboard(block, notes, message))
        MakeNotesClipboard(notes);
    return 0;
}
