#pragma once

#include "model/Clipboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The system clipboard as the edit commands need it: one block per private format, and
// whether plain text is there for the rename field.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces everything on the clipboard with the block and, for mail and forum posts, the
    // same items as plain text (device characters, read as Latin-1).
    virtual void SetData(const ClipboardData& data, const std::string& text) = 0;
    // The block stored under the format, or nothing when there is none.
    virtual std::optional<std::vector<uint8_t>> GetData(const std::string& format) = 0;
    virtual bool HasFormat(const std::string& format) = 0;
    virtual bool HasText() = 0;
};

// The bits of EnableInputs::clipboardKinds for the formats the clipboard holds.
uint32_t GetClipboardKinds(IClipboard& clipboard);
