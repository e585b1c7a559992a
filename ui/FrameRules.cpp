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

std::string GetPortHint(bool input, const std::string& chosenPort) {
    if (!chosenPort.empty())
        return {};
    return std::string("No MIDI ") + (input ? "input" : "output") +
           " chosen: Tools > Options > MIDI";
}

std::vector<int> FitListColumns(std::vector<int> widths, int available, int lastMinimum) {
    if (widths.size() < 3)
        return widths;
    int excess = widths[0] + widths[1] + widths[2] + lastMinimum - available;
    for (size_t column : {size_t{1}, size_t{2}}) {
        if (excess <= 0)
            break;
        const int give = std::clamp(widths[column] - widths[0], 0, excess);
        widths[column] -= give;
        excess -= give;
    }
    return widths;
}
