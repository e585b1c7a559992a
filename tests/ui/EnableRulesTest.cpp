/*
 * Checks which commands are enabled for a given state of the window. Small builder functions put
 * together the inputs: pane, node kind, selection, clipboard, open devices and comparison. Each
 * table entry pairs such a state with the full set of commands it should enable, and one
 * parameterized test compares the two for every command that has a rule. Commands without a rule
 * are checked separately at the end.
 */
#include "ui/Commands.h"

#include "model/Clipboard.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using C = Command;

// The set must be complete: a ruled command missing from it is expected to be disabled.
struct Case {
    const char* name;
    EnableInputs in;
    std::set<Command> enabled; // of the ruled commands
};

// Starting point for the other builders. They take the inputs by value and return a changed copy,
// so calls can be nested without affecting one another.
EnableInputs Tree(NodeKind kind, bool selected = true) {
    EnableInputs in;
    in.pane = Pane::Tree;
    in.kind = kind;
    in.hasSelection = selected;
    return in;
}

EnableInputs List(NodeKind kind, bool selected) {
    EnableInputs in = Tree(kind, selected);
    in.pane = Pane::List;
    return in;
}

// Adds a format to those already there, while the text flag is replaced. With None no format is
// added, which gives a clipboard holding text alone.
EnableInputs With(EnableInputs in, NodeKind clipboardKind, bool text = false) {
    if (clipboardKind != NodeKind::None)
        in.clipboardKinds |= ClipboardKindBit(clipboardKind);
    in.clipboardHasText = text;
    return in;
}

EnableInputs Editing(EnableInputs in) {
    in.labelEditing = true;
    return in;
}

EnableInputs Devices(EnableInputs in, bool input, bool output) {
    in.inputOpen = input;
    in.outputOpen = output;
    return in;
}

// Sets the two flags independently, so the table can include the odd state of a difference while
// no comparison is running.
EnableInputs Comparing(EnableInputs in, bool comparing, bool meantDiffers) {
    in.comparing = comparing;
    in.meantDiffers = meantDiffers;
    return in;
}

EnableInputs WithFile(EnableInputs in) {
    in.hasFile = true;
    return in;
}

// Enabled wherever something is selected. It has to stay above kCases, since objects in one source
// file are initialized in order and the table reads this set while it is built.
const std::set<Command> kSelectionCommands = {C::Copy, C::Delete, C::Import, C::Export};

// Works on its own copy of the base set, so the shared constant keeps its four commands.
std::set<Command> Plus(std::set<Command> base, std::initializer_list<Command> more) {
    base.insert(more);
    return base;
}

// Paste depends on the pane. A part in the tree accepts parts but not tracks, whereas its tracks
// list accepts tracks but not parts. While a tree label is being edited only text counts, and a
// label edit that lingers behind the list has no effect there. TakeOther needs both a running
// comparison and a difference; either one alone is not enough.
const Case kCases[] = {
    {"tree on Parts", Tree(NodeKind::Parts), kSelectionCommands},
    {"tree on a part", Tree(NodeKind::OnePart), Plus(kSelectionCommands, {C::Rename})},
    {"tree on a song", Tree(NodeKind::OneSong), Plus(kSelectionCommands, {C::Rename})},
    {"tree without a node", Tree(NodeKind::None, false), {}},
    {"tree on Parts, parts on the clipboard", With(Tree(NodeKind::Parts), NodeKind::Parts),
     Plus(kSelectionCommands, {C::Paste})},
    {"tree on a part, parts on the clipboard", With(Tree(NodeKind::OnePart), NodeKind::Parts),
     Plus(kSelectionCommands, {C::Paste, C::Rename})},
    {"tree on a part, tracks on the clipboard", With(Tree(NodeKind::OnePart), NodeKind::OnePart),
     Plus(kSelectionCommands, {C::Rename})},
    {"tree on Songs, songs on the clipboard", With(Tree(NodeKind::Songs), NodeKind::Songs),
     Plus(kSelectionCommands, {C::Paste})},
    {"tree on a song, steps on the clipboard", With(Tree(NodeKind::OneSong), NodeKind::OneSong),
     Plus(kSelectionCommands, {C::Rename})},
    {"tree editing a label, text on the clipboard",
     Editing(With(Tree(NodeKind::OnePart), NodeKind::None, true)),
     Plus(kSelectionCommands, {C::Paste, C::Rename})},
    {"tree editing a label, parts only", Editing(With(Tree(NodeKind::OnePart), NodeKind::Parts)),
     Plus(kSelectionCommands, {C::Rename})},
    {"tree not editing, text only", With(Tree(NodeKind::OnePart), NodeKind::None, true),
     Plus(kSelectionCommands, {C::Rename})},
    {"parts list, nothing selected", List(NodeKind::Parts, false), {C::SelectAll}},
    {"parts list, a row selected", List(NodeKind::Parts, true),
     Plus(kSelectionCommands, {C::SelectAll, C::Assign, C::Beats})},
    {"tracks list, a row selected", List(NodeKind::OnePart, true),
     Plus(kSelectionCommands, {C::SelectAll, C::Channel})},
    {"tracks list, tracks on the clipboard",
     With(List(NodeKind::OnePart, false), NodeKind::OnePart),
     {C::SelectAll, C::Paste}},
    {"tracks list, parts on the clipboard",
     With(List(NodeKind::OnePart, false), NodeKind::Parts),
     {C::SelectAll}},
    {"songs list, a row selected", List(NodeKind::Songs, true),
     Plus(kSelectionCommands, {C::SelectAll, C::Tempo})},
    {"steps list, nothing selected", List(NodeKind::OneSong, false), {C::SelectAll, C::InsertStep}},
    {"steps list, a row selected", List(NodeKind::OneSong, true),
     Plus(kSelectionCommands, {C::SelectAll, C::InsertStep, C::Increment, C::Decrement})},
    {"steps list, steps on the clipboard",
     With(List(NodeKind::OneSong, false), NodeKind::OneSong),
     {C::SelectAll, C::InsertStep, C::Paste}},
    {"list while a label edit lingers",
     Editing(With(List(NodeKind::Parts, false), NodeKind::None, true)),
     {C::SelectAll}},
    {"input open", Devices(Tree(NodeKind::None, false), true, false), {C::Receive}},
    {"output open", Devices(Tree(NodeKind::None, false), false, true), {C::Send}},
    {"both open", Devices(Tree(NodeKind::None, false), true, true), {C::Receive, C::Send}},
    {"a document with its file", WithFile(Tree(NodeKind::None, false)), {C::CompareSaved}},
    {"comparing, the part meant is the same", Comparing(Tree(NodeKind::OnePart), true, false),
     Plus(kSelectionCommands, {C::Rename, C::EndCompare})},
    {"comparing, the part meant differs", Comparing(Tree(NodeKind::OnePart), true, true),
     Plus(kSelectionCommands, {C::Rename, C::EndCompare, C::TakeOther})},
    {"comparing, a differing row selected", Comparing(List(NodeKind::Songs, true), true, true),
     Plus(kSelectionCommands, {C::SelectAll, C::Tempo, C::EndCompare, C::TakeOther})},
    {"not comparing, nothing to take", Comparing(List(NodeKind::Songs, true), false, true),
     Plus(kSelectionCommands, {C::SelectAll, C::Tempo})},
};

class EnableRulesTest : public testing::TestWithParam<Case> {};

// Checks both directions: a listed command must be enabled and an unlisted one disabled, so a
// command that gets a rule later fails here wherever the table does not expect it to be enabled.
TEST_P(EnableRulesTest, EnablesExactlyTheListedCommands) {
    const Case& c = GetParam();
    const EnableStates states = ComputeEnableStates(c.in);
    for (size_t i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        // Commands without a rule are enabled in any state and would fail the comparison, as the
        // table does not list them.
        if (!HasEnableRule(command))
            continue;
        EXPECT_EQ(states.IsEnabled(command), c.enabled.count(command) != 0)
            << c.name << ": command " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EnableRulesTest, testing::ValuesIn(kCases));

// Uses default inputs, with nothing selected or opened by the test, so no condition set here could
// be what enables these commands.
TEST(EnableRules, CommandsWithoutRulesAreAlwaysEnabled) {
    const EnableStates states = ComputeEnableStates(EnableInputs{});
    for (Command command : {C::FileNew, C::FileOpen, C::FileSave, C::FileSaveAs, C::Exit,
                            C::MidiFileDump, C::Options, C::About, C::CompareWith})
        EXPECT_TRUE(states.IsEnabled(command));
}

} // namespace
