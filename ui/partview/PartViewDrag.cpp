/*
 * Turns presses, moves and releases of the pointer into selection changes and at most one
 * CPartEdit, without changing the part itself. Press picks a mode from what lies under the
 * pointer, MoveTo and Update keep the preview current, and Release returns the preview as the edit
 * and goes back to Idle. selectionAtPress is what Cancel restores, and extent holds the limits
 * that keep a previewed move or resize possible for the whole selection.
 */
#include "ui/partview/PartViewDrag.h"

#include <algorithm>
#include <cmath>

namespace {

CNoteSelection Only(CNoteRef note) {
    CNoteSelection selection;
    selection.Add(note);
    return selection;
}

// The grabbed note; none when the part changed under the drag.
const CMmt8Event* EventOf(const CPartViewContext& context, CNoteRef note) {
    const auto& events = context.part.tracks[note.track % kTrackCount].events;
    return note.index < events.size() && events[note.index].GetType() == kNoteEvent
               ? &events[note.index]
               : nullptr;
}

int32_t TicksBetween(const CPartViewGeometry& geometry, CViewPoint from, CViewPoint to) {
    return static_cast<int32_t>(std::lround(geometry.TickAtX(to.x) - geometry.TickAtX(from.x)));
}

uint32_t SnapClamped(const CGrid& grid, int64_t tick, bool free) {
    // The clamp comes before the cast, as a negative tick would turn into a large unsigned one.
    return grid.Snap(static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, kLastTick)), free);
}

} // namespace

void CPartViewDrag::Press(const CPartViewContext& context, CViewPoint point, CModifiers modifiers) {
    const CPartViewGeometry& geometry = context.geometry;
    mode = Mode::Idle;
    pressPoint = lastPoint = point;
    // Saved before the hit tests below alter the selection, so that Cancel can bring it back.
    selectionAtPress = context.selection;
    preview = {};
    if (geometry.Lane().Contains(point)) {
        const auto stick = HitTestLane(context.part, context.index, geometry, context.masks, point);
        if (!stick)
            return;
        // A stick that is already selected leaves the selection whole, so the drag changes all of
        // its velocities together.
        if (!context.selection.Contains(*stick)) {
            if (!modifiers.shift)
                context.selection.Clear();
            context.selection.Add(*stick);
        }
        grabbed = *stick;
        mode = Mode::Velocity;
        MeasureSelection(context);
        preview.kind = CPartEdit::ChangeVelocity;
        return;
    }
    if (!geometry.Roll().Contains(point))
        return;
    const CNoteHit hit = HitTestNote(context.part, context.index, geometry, context.masks, point);
    if (hit.kind != CNoteHit::None) {
        if (modifiers.ctrl) {
            // The mode stays Idle after a toggle, so the moves and the release that follow do
            // nothing.
            context.selection.Toggle(hit.note);
            return;
        }
        // Read before the note is added below; Release needs it to tell a click on a selected note
        // from one that has just selected it.
        wasSelected = context.selection.Contains(hit.note);
        if (!wasSelected && !modifiers.shift)
            context.selection.Clear();
        context.selection.Add(hit.note);
        grabbed = hit.note;
        grabbedEdge = hit.kind == CNoteHit::RightEdge;
        mode = Mode::Pressed;
        return;
    }
    if (modifiers.ctrl) {
        mode = Mode::Draw;
        preview.kind = CPartEdit::Draw;
        preview.track = context.drawTrack;
        preview.time = geometry.grid.SnapDown(geometry.TimeAtX(point.x), modifiers.shift);
        preview.pitch = geometry.PitchAtY(point.y);
        preview.length = geometry.grid.StepTicks();
        return;
    }
    if (!modifiers.shift)
        context.selection.Clear();
    mode = Mode::RubberBand;
}

void CPartViewDrag::MoveTo(const CPartViewContext& context, CViewPoint point,
                           CModifiers modifiers) {
    if (mode == Mode::Idle)
        return;
    lastPoint = point;
    if (mode == Mode::Pressed) {
        // Horizontal and vertical travel are summed, so 2 across and 1 down count as 3. Once the
        // threshold is passed the mode changes, and coming back near the press point doesn't end
        // the drag.
        if (std::abs(point.x - pressPoint.x) + std::abs(point.y - pressPoint.y) < kDragThreshold)
            return;
        mode = grabbedEdge ? Mode::Resize : Mode::Move;
        MeasureSelection(context);
    }
    Update(context, point, modifiers);
}

void CPartViewDrag::Update(const CPartViewContext& context, CViewPoint point,
                           CModifiers modifiers) {
    const CPartViewGeometry& geometry = context.geometry;
    const CGrid& grid = geometry.grid;
    const CMmt8Event* grabbedNote = EventOf(context, grabbed);
    // Drawing and the rubber band hold no note, so a missing one ends only the other modes.
    if (grabbedNote == nullptr && mode != Mode::Draw && mode != Mode::RubberBand) {
        Cancel(context);
        return;
    }
    switch (mode) {
    case Mode::Move: {
        // The grabbed note lands on the grid; the others keep their distance to it.
        const CMmt8Event& note = *grabbedNote;
        // The distance dragged is added to the note's own start, so it doesn't matter where on the
        // note it was grabbed. For a start at 100 dragged by 50, if the grid turns 150 into 144,
        // the whole selection moves by 44.
        const int64_t target = int64_t{note.time} + TicksBetween(geometry, pressPoint, point);
        const int64_t ticks = int64_t{SnapClamped(grid, target, modifiers.shift)} - note.time;
        const int32_t semitones = geometry.PitchAtY(point.y) - geometry.PitchAtY(pressPoint.y);
        preview.kind = CPartEdit::Move;
        // The outermost notes set the limits: with the earliest at 48, ticks can't go below -48,
        // so MoveNotes has no start before 0 to refuse.
        preview.ticks = static_cast<int32_t>(
            std::clamp<int64_t>(ticks, -extent.earliest, kLastTick - extent.latest));
        preview.semitones = std::clamp(semitones, -extent.lowest, 127 - extent.highest);
        break;
    }
    case Mode::Resize: {
        const CMmt8Event& note = *grabbedNote;
        const int64_t end = int64_t{note.time} + note.GetDuration();
        const int64_t target = end + TicksBetween(geometry, pressPoint, point);
        // Ends past the last tick need no grid.
        const int64_t snapped =
            target > kLastTick ? target : SnapClamped(grid, target, modifiers.shift);
        preview.kind = CPartEdit::ChangeLength;
        // The change applies to each selected note, so the shortest and the longest bound it:
        // lengths from 24 to 200 allow -23 to 65335.
        preview.ticks = static_cast<int32_t>(
            std::clamp<int64_t>(snapped - end, 1 - extent.shortest, 0xFFFF - extent.longest));
        break;
    }
    case Mode::Velocity:
        // The change isn't limited here, since ChangeVelocities clamps each note by itself.
        preview.velocity = geometry.VelocityAtY(point.y) - grabbedNote->GetVelocity();
        break;
    case Mode::Draw: {
        const int64_t end = SnapClamped(grid, geometry.TimeAtX(point.x), modifiers.shift);
        const int64_t shortest = modifiers.shift ? 1 : grid.StepTicks();
        // Left of the start the difference is negative, and the larger value keeps the note at a
        // grid step, or at 1 tick with Shift.
        preview.length = static_cast<uint32_t>(std::max<int64_t>(end - preview.time, shortest));
        break;
    }
    case Mode::RubberBand: {
        // Each update starts again from the selection at the press or from nothing, so notes the
        // band has left drop out.
        CNoteSelection selection = modifiers.shift ? selectionAtPress : CNoteSelection{};
        selection.Merge(
            GetNotesInBand(context.part, context.index, geometry, context.masks, Band()));
        context.selection = std::move(selection);
        break;
    }
    default:
        break;
    }
}

CPartEdit CPartViewDrag::Release(const CPartViewContext& context, CViewPoint point,
                                 CModifiers modifiers) {
    // The release point counts as a last move, so a press may still become a drag here. If the
    // grabbed note is gone, this call cancels the drag and the edit returned has kind None.
    MoveTo(context, point, modifiers);
    CPartEdit edit;
    switch (mode) {
    case Mode::Pressed:
        // A click on a note of a larger selection selects that note alone.
        if (wasSelected && !modifiers.shift)
            context.selection = Only(grabbed);
        break;
    case Mode::Move:
        // A drag that ends where it began returns no edit.
        if (preview.ticks != 0 || preview.semitones != 0)
            edit = preview;
        break;
    case Mode::Resize:
        if (preview.ticks != 0)
            edit = preview;
        break;
    case Mode::Velocity:
        if (preview.velocity != 0)
            edit = preview;
        break;
    case Mode::Draw:
        edit = preview;
        break;
    default:
        break;
    }
    mode = Mode::Idle;
    preview = {};
    return edit;
}

void CPartViewDrag::Cancel(const CPartViewContext& context) {
    // In Idle the saved selection may be out of date, and restoring it would lose later changes.
    if (mode != Mode::Idle)
        context.selection = selectionAtPress;
    mode = Mode::Idle;
    preview = {};
}

CPartEdit CPartViewDrag::DoubleClick(const CPartViewContext& context, CViewPoint point,
                                     CModifiers modifiers) {
    const CPartViewGeometry& geometry = context.geometry;
    CPartEdit edit;
    // Only an empty spot of the roll gives a note; elsewhere the edit keeps kind None.
    if (!geometry.Roll().Contains(point) ||
        HitTestNote(context.part, context.index, geometry, context.masks, point).kind !=
            CNoteHit::None)
        return edit;
    edit.kind = CPartEdit::Draw;
    edit.track = context.drawTrack;
    edit.time = geometry.grid.SnapDown(geometry.TimeAtX(point.x), modifiers.shift);
    edit.pitch = geometry.PitchAtY(point.y);
    edit.length = geometry.grid.StepTicks();
    return edit;
}

void CPartViewDrag::MeasureSelection(const CPartViewContext& context) {
    // The minimums start at their upper limits and the maximums at their lower ones, so the
    // selected notes can pull them in.
    extent = {kLastTick, 0, 127, 0, 0xFFFF, 1};
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        const auto& events = context.part.tracks[t].events;
        for (uint32_t i : context.selection.tracks[t]) {
            if (i >= events.size())
                continue;
            const CMmt8Event& note = events[i];
            extent.earliest = std::min<int32_t>(extent.earliest, note.time);
            extent.latest = std::max<int32_t>(extent.latest, note.time);
            extent.lowest = std::min<int32_t>(extent.lowest, note.GetNote());
            extent.highest = std::max<int32_t>(extent.highest, note.GetNote());
            extent.shortest = std::min<int32_t>(extent.shortest, note.GetDuration());
            extent.longest = std::max<int32_t>(extent.longest, note.GetDuration());
        }
    }
}
