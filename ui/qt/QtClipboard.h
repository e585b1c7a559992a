#pragma once

#include "ui/ClipboardPort.h"
#include "ui/DropRules.h"

#include <QString>

class QMimeData;

// The system clipboard: each private format travels under a MIME type of its own, so that
// another running Orvane can paste it.
class CQtClipboard : public IClipboard {
public:
    void SetData(const ClipboardData& data, const std::string& text) override;
    std::optional<std::vector<uint8_t>> GetData(const std::string& format) override;
    bool HasFormat(const std::string& format) override;
    bool HasText() override;

    // "Orvane_Parts" travels as "application/x-orvane-parts".
    static QString MimeType(const std::string& format);
    // What Copy puts on the clipboard, for a drag to carry the same.
    static QMimeData* MakeMimeData(const ClipboardData& data, const std::string& text);
    // The program's blocks a drag or the clipboard holds.
    static bool HoldsBlocks(const QMimeData& mime);
    static CDragClipboard ReadBlocks(const QMimeData& mime);
};
