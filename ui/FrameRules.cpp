#include "ui/FrameRules.h"

#include "model/Selection.h"

#include <algorithm>
#include <cctype>
#include <limits>

bool KeepsListRow(uint32_t from, uint32_t to, uint32_t row) {
    const uint32_t fromKind = GetNodeKind(from);
    const uint32_t toKind = GetNodeKind(to);
    if (fromKind == toKind)
        return true;
    if (fromKind == kAllParts && toKind == kOnePart)
        return GetNodeIndex(to) == row;
    if (fromKind == kAllSongs && toKind == kOneSong)
        return GetNodeIndex(to) == row;
    return false;
}

FrameRect FitFirstWindow(int width, int height, const FrameRect& screen) {
    const int w = std::min(width, screen.width * 9 / 10);
    const int h = std::min(height, screen.height * 9 / 10);
    return {screen.left + (screen.width - w) / 2, screen.top + (screen.height - h) / 2, w, h};
}

namespace {

bool Contains(const FrameRect& outer, const FrameRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// How far the window's centre lies from the screen, zero inside it.
long long Distance(const FrameRect& screen, const FrameRect& window) {
    const long long x = window.left + window.width / 2;
    const long long y = window.top + window.height / 2;
    const long long dx =
        std::max({0LL, screen.left - x, x - (screen.left + static_cast<long long>(screen.width))});
    const long long dy =
        std::max({0LL, screen.top - y, y - (screen.top + static_cast<long long>(screen.height))});
    return dx * dx + dy * dy;
}

} // namespace

FrameRect FitRestoredWindow(const FrameRect& window, std::span<const FrameRect> screens) {
    if (screens.empty())
        return window;
    const FrameRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const FrameRect& screen : screens) {
        if (Contains(screen, window))
            return window;
        const long long distance = Distance(screen, window);
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    FrameRect fitted = window;
    fitted.width = std::min(window.width, nearest->width);
    fitted.height = std::min(window.height, nearest->height);
    fitted.left =
        std::clamp(window.left, nearest->left, nearest->left + nearest->width - fitted.width);
    fitted.top =
        std::clamp(window.top, nearest->top, nearest->top + nearest->height - fitted.height);
    return fitted;
}

std::string ClashingMnemonics(std::span<const std::string> texts) {
    std::string seen;
    std::string clashing;
    for (const std::string& text : texts) {
        // "&&" stands for an ampersand, not a mnemonic.
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&')
                continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            const char letter =
                static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            if (seen.find(letter) == std::string::npos)
                seen += letter;
            else if (clashing.find(letter) == std::string::npos)
                clashing += letter;
            break;
        }
    }
    return clashing;
}

std::string GetPortHint(bool input, const std::string& chosenPort, bool open) {
    const std::string direction = input ? "input" : "output";
    if (open)
        return {};
    if (chosenPort.empty())
        return "No MIDI " + direction + " chosen: Tools > Options > MIDI";
    return "MIDI " + direction + " " + chosenPort + " is not open: Tools > Options > MIDI";
}

namespace {

struct Noun {
    const char* one;
    const char* many;
};

// What a list of that kind holds.
Noun RowNoun(uint32_t kind) {
    switch (kind) {
    case kAllParts:
        return {"Part", "Parts"};
    case kOnePart:
        return {"Track", "Tracks"};
    case kAllSongs:
        return {"Song", "Songs"};
    default:
        return {"Step", "Steps"};
    }
}

std::string TwoDigits(uint32_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// Parts and songs by their number as the list shows it; tracks and steps counted from 1.
std::string RowsName(uint32_t kind, std::span<const uint32_t> rows) {
    const Noun noun = RowNoun(kind);
    if (rows.size() != 1)
        return std::to_string(rows.size()) + " " + noun.many;
    const bool numbered = kind == kAllParts || kind == kAllSongs;
    return std::string(noun.one) + " " +
           (numbered ? TwoDigits(rows.front()) : std::to_string(rows.front() + 1));
}

std::string NodeName(uint32_t node) {
    switch (GetNodeKind(node)) {
    case kAllParts:
        return "All Parts";
    case kOnePart:
        return "Part " + TwoDigits(GetNodeIndex(node));
    case kAllSongs:
        return "All Songs";
    case kOneSong:
        return "Song " + TwoDigits(GetNodeIndex(node));
    default:
        return {};
    }
}

} // namespace

std::string GetEditName(Command command, uint32_t node, bool inList, std::span<const uint32_t> rows,
                        uint32_t pasted) {
    const uint32_t kind = GetNodeKind(node);
    switch (command) {
    case Command::Rename:
        return "Rename " + NodeName(node);
    case Command::Delete:
        return "Delete " + (inList ? RowsName(kind, rows) : NodeName(node));
    case Command::Paste: {
        const bool parts = kind == kAllParts || kind == kOnePart;
        const Noun noun = inList ? RowNoun(kind) : parts ? RowNoun(kAllParts) : RowNoun(kAllSongs);
        return "Paste " +
               (pasted == 1 ? std::string(noun.one) : std::to_string(pasted) + " " + noun.many);
    }
    case Command::InsertStep:
        return "Insert Step";
    case Command::Increment:
        return "Increment Part";
    case Command::Decrement:
        return "Decrement Part";
    case Command::Beats:
        return "Set Beats of " + RowsName(kind, rows);
    case Command::Channel:
        return "Set Channel of " + RowsName(kind, rows);
    case Command::Tempo:
        return "Set Tempo of " + RowsName(kind, rows);
    case Command::Assign:
        return "Assign Parts to Song";
    case Command::Import:
        return "Import";
    case Command::Receive:
        return "Receive";
    case Command::TakeOther:
        return "Take the Other's " + (inList ? RowsName(kind, rows) : NodeName(node));
    default:
        return {};
    }
}

std::string GetOpenRowEditName(uint32_t node, int column, std::span<const uint32_t> rows) {
    switch (GetNodeKind(node)) {
    case kAllParts:
        return column == 2 ? GetEditName(Command::Beats, node, true, rows) : "";
    case kOnePart:
        return column == 1 ? GetEditName(Command::Channel, node, true, rows) : "";
    case kAllSongs:
        return column == 2 ? GetEditName(Command::Tempo, node, true, rows) : "";
    case kOneSong:
        return "Edit Steps of " + NodeName(node);
    default:
        return {};
    }
}

uint32_t GetClipboardItemCount(std::span<const uint8_t> block) {
    if (block.size() < 8)
        return 0;
    return static_cast<uint32_t>(block[4]) | static_cast<uint32_t>(block[5]) << 8 |
           static_cast<uint32_t>(block[6]) << 16 | static_cast<uint32_t>(block[7]) << 24;
}

std::vector<int> FitListColumns(std::vector<int> widths, int available, int lastMinimum) {
    if (widths.size() < 3)
        return widths;
    int excess = widths[0] + widths[1] + widths[2] + lastMinimum - available;
    // The names in column 1 give way last.
    for (size_t column : {size_t{2}, size_t{1}}) {
        if (excess <= 0)
            break;
        const int give = std::clamp(widths[column] - widths[0], 0, excess);
        widths[column] -= give;
        excess -= give;
    }
    return widths;
}
