#pragma once

#include "ui/ClipboardPort.h"

#include <QString>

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
};
