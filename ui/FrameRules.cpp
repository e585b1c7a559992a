/*
 * Holds the main window's decisions as functions that work on their arguments alone: where the
 * window goes, which menu letters clash, how edits are named for undo, and how list columns share
 * the width. The two window functions serve different moments, one centring a first window, the
 * other bringing a remembered one back onto a screen. GetEditName builds its texts from RowsName
 * and NodeName, and GetOpenRowEditName calls it for the columns that set a value. No state is
 * shared, so the calls need no order.
 */
#include "ui/FrameRules.h"

#include "model/Selection.h"

#include <algorithm>
#include <cctype>
#include <limits>

bool KeepsListRow(NodeKey from, NodeKey to, uint32_t row) {
    const NodeKind fromKind = from.kind;
    const NodeKind toKind = to.kind;
    if (fromKind == toKind)
        return true;
    // Stepping from a root's list into one of its items keeps the row only if it is that item's:
    // from the parts list, row 5 is kept for part 5 and dropped for part 6. The way back up to the
    // list does not keep it.
    if (fromKind == NodeKind::Parts && toKind == NodeKind::OnePart)
        return to.index == row;
    if (fromKind == NodeKind::Songs && toKind == NodeKind::OneSong)
        return to.index == row;
    return false;
}

FrameRect FitFirstWindow(int width, int height, const FrameRect& screen) {
    // The window gets at most nine tenths of the screen each way and is centred: 1000 by 800 on a
    // 1000 by 700 screen at 0, 0 becomes 900 by 630 at 50, 35.
    const int w = std::min(width, screen.width * 9 / 10);
    const int h = std::min(height, screen.height * 9 / 10);
    return {screen.left + (screen.width - w) / 2, screen.top + (screen.height - h) / 2, w, h};
}

namespace {

bool Contains(const FrameRect& outer, const FrameRect& inner) {
    // Touching edges count as inside, so a window exactly as large as the screen is contained.
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// How far the window's centre lies from the screen, zero inside it.
long long Distance(const FrameRect& screen, const FrameRect& window) {
    const long long x = window.left + window.width / 2;
    const long long y = window.top + window.height / 2;
    // At most one of the two differences is positive, depending on the side the centre lies on;
    // between the edges the 0 wins.
    const long long dx =
        std::max({0LL, screen.left - x, x - (screen.left + static_cast<long long>(screen.width))});
    const long long dy =
        std::max({0LL, screen.top - y, y - (screen.top + static_cast<long long>(screen.height))});
    // The square is enough, since the distances are only compared with each other.
    return dx * dx + dy * dy;
}

} // namespace

FrameRect FitRestoredWindow(const FrameRect& window, std::span<const FrameRect> screens) {
    if (screens.empty())
        return window;
    const FrameRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const FrameRect& screen : screens) {
        // A window wholly on some screen is returned unchanged, even if an earlier screen was
        // already noted as nearest. One that spans two screens is contained in neither and gets
        // fitted to one.
        if (Contains(screen, window))
            return window;
        const long long distance = Distance(screen, window);
        // With equal distances the earlier screen stays.
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    FrameRect fitted = window;
    // The size is cut before the position, because the clamps below need a width and height no
    // larger than the screen; otherwise their upper bound would fall under the lower one. A window
    // 400 wide at 1800, on a screen from 0 to 1920, keeps its width and moves left to 1520.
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
            // The loop stops one short of the end, so a closing "&" with no letter behind it is
            // ignored.
            if (text[i] != '&')
                continue;
            if (text[i + 1] == '&') {
                // Together with the loop's own step this skips both characters, so the second "&"
                // is not taken for the start of a mnemonic.
                ++i;
                continue;
            }
            // Case is ignored: "&File" and "&find" clash on "f". The cast to unsigned char is
            // needed because tolower is undefined for negative values other than EOF.
            const char letter =
                static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            if (seen.find(letter) == std::string::npos)
                seen += letter;
            else if (clashing.find(letter) == std::string::npos)
                clashing += letter;
            // Only the first mnemonic of a text counts. A letter used by three texts is still
            // reported once.
            break;
        }
    }
    return clashing;
}

std::string GetPortHint(bool input, const std::string& chosenPort, bool open) {
    const std::string direction = input ? "input" : "output";
    // An open port needs no hint, whatever the chosen name is.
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
Noun RowNoun(NodeKind kind) {
    switch (kind) {
    case NodeKind::Parts:
        return {"Part", "Parts"};
    case NodeKind::OnePart:
        return {"Track", "Tracks"};
    case NodeKind::Songs:
        return {"Song", "Songs"};
    default:
        return {"Step", "Steps"};
    }
}

std::string TwoDigits(uint32_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// Parts and songs by their number as the list shows it; tracks and steps counted from 1.
std::string RowsName(NodeKind kind, std::span<const uint32_t> rows) {
    const Noun noun = RowNoun(kind);
    // No rows at all also take the plural: "0 Tracks".
    if (rows.size() != 1)
        return std::to_string(rows.size()) + " " + noun.many;
    const bool numbered = kind == NodeKind::Parts || kind == NodeKind::Songs;
    // Row 4 is "Part 04" in the parts list but "Track 5" in a part's list.
    return std::string(noun.one) + " " +
           (numbered ? TwoDigits(rows.front()) : std::to_string(rows.front() + 1));
}

std::string NodeName(NodeKey node) {
    switch (node.kind) {
    case NodeKind::Parts:
        return "All Parts";
    case NodeKind::OnePart:
        return "Part " + TwoDigits(node.index);
    case NodeKind::Songs:
        return "All Songs";
    case NodeKind::OneSong:
        return "Song " + TwoDigits(node.index);
    default:
        return {};
    }
}

} // namespace

std::string GetEditName(Command command, NodeKey node, bool inList, std::span<const uint32_t> rows,
                        uint32_t pasted) {
    const NodeKind kind = node.kind;
    switch (command) {
    case Command::Rename:
        return "Rename " + NodeName(node);
    case Command::Delete:
        return "Delete " + (inList ? RowsName(kind, rows) : NodeName(node));
    case Command::Paste: {
        const bool parts = kind == NodeKind::Parts || kind == NodeKind::OnePart;
        // A paste on the tree is named after whole parts or songs even on a single node, where the
        // same node's list would say tracks or steps.
        const Noun noun = inList  ? RowNoun(kind)
                          : parts ? RowNoun(NodeKind::Parts)
                                  : RowNoun(NodeKind::Songs);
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

std::string GetOpenRowEditName(NodeKey node, int column, std::span<const uint32_t> rows) {
    // The columns must match those that OpenListRow edits. The other columns of these lists change
    // nothing and so get no name.
    switch (node.kind) {
    case NodeKind::Parts:
        return column == 2 ? GetEditName(Command::Beats, node, true, rows) : "";
    case NodeKind::OnePart:
        return column == 1 ? GetEditName(Command::Channel, node, true, rows) : "";
    case NodeKind::Songs:
        return column == 2 ? GetEditName(Command::Tempo, node, true, rows) : "";
    case NodeKind::OneSong:
        return "Edit Steps of " + NodeName(node);
    default:
        return {};
    }
}

uint32_t GetClipboardItemCount(std::span<const uint8_t> block) {
    if (block.size() < 8)
        return 0;
    // The count is stored with its lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. Each byte
    // is widened before the shift, as a plain int could overflow at 24 bits.
    return static_cast<uint32_t>(block[4]) | static_cast<uint32_t>(block[5]) << 8 |
           static_cast<uint32_t>(block[6]) << 16 | static_cast<uint32_t>(block[7]) << 24;
}

std::vector<int> FitListColumns(std::vector<int> widths, int available, int lastMinimum) {
    if (widths.size() < 3)
        return widths;
    // Example: widths 50, 200, 100 with a last minimum of 60 and 300 available are 110 too wide.
    // Column 2 gives 50 and column 1 the other 60, leaving 50, 140, 50.
    int excess = widths[0] + widths[1] + widths[2] + lastMinimum - available;
    // The names in column 1 give way last.
    for (size_t column : {size_t{2}, size_t{1}}) {
        if (excess <= 0)
            break;
        // A column shrinks no further than column 0's width, and one already narrower gives
        // nothing. Some excess can therefore remain at the end.
        const int give = std::clamp(widths[column] - widths[0], 0, excess);
        widths[column] -= give;
        excess -= give;
    }
    return widths;
}
