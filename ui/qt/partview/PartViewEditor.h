#pragma once

#include "ui/partview/PartViewDrag.h"
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewIndex.h"
#include "ui/qt/partview/PartPainter.h"

#include <QString>
#include <QWidget>

#include <array>

class CPartStrip;

// The part view: one coordinator holding the part shown, the zoom, the scroll and the selection,
// over one widget per strip (keyboard, ruler, notes, event lane) that only draws and forwards.
// Edits run through the Qt-free operations on the view's own copy of the part; each kept edit
// is handed to the owner with its undo name, the owner keeps it in the document.
class CPartViewEditor : public QWidget {
    Q_OBJECT

public:
    explicit CPartViewEditor(QWidget* parent = nullptr);

    // Shows a part; the same part again (after the owner kept an edit, or an undo) keeps the
    // zoom and scroll and the selection of what is still there.
    void SetPart(const CMmt8Part& part, bool samePart);
    const CMmt8Part& Part() const { return part; }
    void SetTrackMasks(CTrackMasks masks);
    CTrackMasks TrackMasks() const { return masks; }
    // The track new notes go to, kTrackCount for none.
    void SetDrawTrack(uint32_t track) { drawTrack = track; }
    void SetLane(CLaneChoice choice);
    void SetGrid(const CGrid& grid);
    const CPartViewGeometry& Geometry() const { return geometry; }
    const CNoteSelection& Selection() const { return selection; }
    void SetSelection(const CNoteSelection& notes);
    // The note under the pointer, or else the first selected one; empty for none.
    QString StatusText() const { return statusText; }

public slots:
    void ZoomIn();
    void ZoomOut();
    void FitPart();
    // The same with a little room after the part's end, so that its end mark shows.
    void FitPartWithEnd();

signals:
    void PartEdited(const CMmt8Part& part, const QString& undoName);
    // An edit that cannot be kept: why, for the status bar.
    void EditRefused(const QString& reason);
    void StatusTextChanged(const QString& text);
    void SelectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CPartStrip;
    enum Strip : uint8_t { Keyboard, Ruler, Roll, Lane };

    CPartPaintState PaintState() const;
    CPartViewContext Context();
    void Layout();
    void Apply(const CPartEdit& edit);
    void Refresh();
    void UpdateStatus();
    void StripPressed(QMouseEvent* event, CViewPoint point);
    void StripMoved(QMouseEvent* event, CViewPoint point);
    void StripReleased(QMouseEvent* event, CViewPoint point);
    void StripDoubleClicked(QMouseEvent* event, CViewPoint point);

    CMmt8Part part;
    CPartViewIndex index;
    CPartViewGeometry geometry;
    CNoteSelection selection;
    CPartViewDrag drag;
    CTrackMasks masks;
    CLaneChoice lane;
    uint32_t drawTrack = kTrackCount;
    CViewPoint pointer{-1, -1};
    mutable CViewRect band; // the rubber band as the notes' strip draws it
    QString statusText;
    std::array<CPartStrip*, 4> strips{};
};
