#pragma once

#include "model/Selection.h"
#include "ui/ClipboardPort.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct EditContext;

// Rows dragged from this window's list: the node the list showed and the rows. A drag from
// another window or program has none, since its part numbers name another memory's parts.
struct DragOrigin {
    NodeKey node;
    std::vector<uint32_t> rows;
};

// A drag held over a list.
struct DropInput {
    NodeKey target;              // the node the list shows
    uint32_t rowCount = 0;       // the rows the list has
    std::optional<uint32_t> row; // the row under the pointer; none below the last row
    uint32_t formats = 0;        // ClipboardKindBit of each kind whose format the drag holds
    const DragOrigin* origin = nullptr;
};

enum class DropAction { Refuse, Paste, InsertSteps };

struct DropPlan {
    DropAction action = DropAction::Refuse;
    // Paste: the row the paste starts at, as Paste's first selected row. InsertSteps: the
    // step the new steps go before (the step count: behind the last one).
    uint32_t row = 0;
    // InsertSteps: the parts the new steps play, one step each.
    std::vector<uint32_t> parts;

    bool operator==(const DropPlan&) const = default;
};

// What a drop there does. The list's own format pastes at the row under the pointer (on the
// steps list also below the last step, which appends); parts dragged from this window's
// parts list onto a song's steps insert steps that play them; anything else is refused, as is
// a drop that would change nothing.
DropPlan PlanDrop(const DropInput& input);
// The undo step's name: Paste's ("Paste 2 Tracks", pasted the items the drag holds), or
// "Insert Step" / "Insert 3 Steps".
std::string GetDropEditName(const DropPlan& plan, NodeKey target, uint32_t pasted);
// Carries out the plan on the context's node with the paste code of Paste, reading the drag's
// blocks from context.clipboard; true when it changed the document.
bool ApplyDrop(const EditContext& context, const DropPlan& plan);

// The blocks a drag carries, read as a clipboard so that a drop pastes as Paste does.
class CDragClipboard : public IClipboard {
public:
    void SetData(const ClipboardData& data, const std::string& text) override;
    std::optional<std::vector<uint8_t>> GetData(const std::string& format) override;
    bool HasFormat(const std::string& format) override;
    bool HasText() override { return !text.empty(); }
    // A block that arrived with a drop.
    void AddBlock(const std::string& format, std::vector<uint8_t> bytes);

    const std::map<std::string, std::vector<uint8_t>>& Blocks() const { return blocks; }
    const std::string& Text() const { return text; }

private:
    std::map<std::string, std::vector<uint8_t>> blocks;
    std::string text;
};
