#pragma once

#include "ui/partview/PartEdits.h"
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewIndex.h"
#include "ui/partview/PartViewTypes.h"

#include <cstdint>

struct CModifiers {
    bool shift = false; // frees the grid; adds to the selection
    bool ctrl = false;  // toggles a note; draws on empty space
};

// What the view shows and acts on while the pointer works: the part, its index, the geometry,
// the selection the gestures change, the tracks shown and the track new notes go to
// (kTrackCount for none).
struct CPartViewContext {
    const CMmt8Part& part;
    const CPartViewIndex& index;
    const CPartViewGeometry& geometry;
    CNoteSelection& selection;
    CTrackMasks masks;
    uint32_t drawTrack = kTrackCount;
};

// What a left-button drag does from press to release. Selection changes happen at once; an
// edit comes back from Release for the caller to apply as one undo step, and until then the
// preview says where the notes would go.
class CPartViewDrag {
public:
    enum class Mode : uint8_t {
        Idle,
        Pressed,    // on a note, not moved far enough to drag yet
        Move,       // the selected notes follow the pointer
        Resize,     // the selected notes' ends follow the pointer
        RubberBand, // selecting the notes the band meets
        Velocity,   // the lane: the selected notes' velocities follow the pointer
        Draw,       // a new note from the press to the pointer
    };
    // Pixels the pointer moves before a press on a note becomes a drag.
    static constexpr double kDragThreshold = 3;

    Mode GetMode() const { return mode; }
    void Press(const CPartViewContext& context, CViewPoint point, CModifiers modifiers);
    void MoveTo(const CPartViewContext& context, CViewPoint point, CModifiers modifiers);
    // The edit the drag asks for; kind None when it only selected.
    CPartEdit Release(const CPartViewContext& context, CViewPoint point, CModifiers modifiers);
    // Escape: the drag ends without its edit, the selection as it was at the press.
    void Cancel(const CPartViewContext& context);
    // A double-click on empty space draws a note of the grid's length.
    static CPartEdit DoubleClick(const CPartViewContext& context, CViewPoint point,
                                 CModifiers modifiers);

    // The edit the drag would make now, for drawing its preview (the band for RubberBand).
    const CPartEdit& Preview() const { return preview; }
    CViewRect Band() const { return CViewRect::Spanning(pressPoint, lastPoint); }

private:
    void Update(const CPartViewContext& context, CViewPoint point, CModifiers modifiers);
    // Limits of the selected notes, so that a drag stops where the device's ranges end.
    struct Extent {
        int32_t earliest = 0, latest = 0, lowest = 0, highest = 0, shortest = 1, longest = 1;
    };
    void MeasureSelection(const CPartViewContext& context);

    Mode mode = Mode::Idle;
    CViewPoint pressPoint;
    CViewPoint lastPoint;
    CNoteRef grabbed;
    bool grabbedEdge = false;
    bool wasSelected = false;
    CNoteSelection selectionAtPress;
    Extent extent;
    CPartEdit preview;
};
