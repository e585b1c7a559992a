#pragma once

#include "ui/partview/PartViewDrag.h"
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewIndex.h"
#include "ui/qt/partview/PartPainter.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

class CPartStrip;
class CEventListView;
class QTabBar;

// The view's two pages: the notes' roll and the list of every event.
enum class PartViewPage : uint8_t { Notes, Events };

// The part view: one coordinator holding the part shown, the zoom, the scroll and the selection,
// over one widget per strip (keyboard, ruler, notes, event lane) that only draws and forwards.
// Edits run through the Qt-free operations on the view's own copy of the part; each kept edit
// is handed to the owner with its undo name, the owner keeps it in the document. Tabs below the
// strips switch to the event list, which edits the same copy through the same operations.
class CPartViewEditor : public QWidget {
    Q_OBJECT

public:
    explicit CPartViewEditor(QWidget* parent = nullptr);
    ~CPartViewEditor() override;

    // Shows a part; the same part again (after the owner kept an edit, or an undo) keeps the
    // zoom and scroll and the selection of what is still there.
    void SetPart(const CMmt8Part& part, bool samePart);
    const CMmt8Part& Part() const { return part; }
    void SetTrackMasks(CTrackMasks masks);
    CTrackMasks TrackMasks() const { return masks; }
    // The track new notes go to, kTrackCount for none.
    void SetDrawTrack(uint32_t track);
    void SetLane(CLaneChoice choice);
    void SetGrid(const CGrid& grid);
    const CPartViewGeometry& Geometry() const { return geometry; }
    const CNoteSelection& Selection() const { return selection; }
    void SetSelection(const CNoteSelection& notes);
    // The note under the pointer, or else the first selected one; empty for none.
    QString StatusText() const { return statusText; }
    // The line over the ruler and the notes where playing stands now; empty for none. Only
    // the columns it leaves and reaches are drawn again.
    void SetPlayhead(std::optional<uint32_t> tick);
    std::optional<uint32_t> Playhead() const { return playhead; }

    void SetPage(PartViewPage page);
    PartViewPage Page() const { return page; }
    CEventListView& EventList() const { return *eventList; }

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
    // A click on the ruler, at the tick under it: play from there.
    void RulerClicked(uint32_t tick);
    // A press on a note, or a note drawn: hear it.
    void NotePressed(uint32_t track, uint32_t index);
    void PageChanged(PartViewPage page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CPartStrip;
    enum Strip : uint8_t { Keyboard, Ruler, Roll, Lane };

    CPartPaintState PaintState() const;
    CPartViewContext Context();
    void Layout();
    void Apply(const CPartEdit& edit);
    // Runs an edit on a copy of the part: a kept one replaces the part and goes to the owner, a
    // refused one says why. Returns whether it was kept, and where the first edited event is.
    bool ApplyEdit(const std::function<CEditResult(CMmt8Part&)>& edit,
                   std::optional<CNoteRef>* firstEdited = nullptr);
    void UpdateList(bool samePart = true);
    void InsertListEvent(int kind);
    void DeleteListEvents();
    void ListSelectionChanged();
    void Refresh();
    void UpdateStatus();
    void StripPressed(QMouseEvent* event, CViewPoint point);
    void StripMoved(QMouseEvent* event, CViewPoint point);
    void StripReleased(QMouseEvent* event, CViewPoint point);
    void StripDoubleClicked(QMouseEvent* event, CViewPoint point);
    // The playhead's column at the tick in the view's pixels, a pixel either side; empty where
    // the roll does not show it.
    std::optional<CViewRect> PlayheadColumn(uint32_t tick) const;
    void UpdatePlayheadColumn(std::optional<uint32_t> tick);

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
    std::optional<uint32_t> playhead;
    std::array<CPartStrip*, 4> strips{};
    PartViewPage page = PartViewPage::Notes;
    QTabBar* pages = nullptr;
    CEventListView* eventList = nullptr;
    bool updatingList = false;
};
