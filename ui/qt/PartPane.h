#pragma once

#include "ui/PartViewRules.h"
#include "ui/partview/PartViewGeometry.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class CPartViewEditor;
class CSongStripView;
class QLabel;
class QMenu;

// The pane below the list: a song's strip over the part view, and the view's status line. It
// shows what ChoosePartView decided; edits leave through the editor's signals.
class CPartPane : public QWidget {
    Q_OBJECT
public:
    explicit CPartPane(QWidget* parent = nullptr);

    // documentState: the session's state, so that an unchanged part is not taken again.
    void Show(const CMmt8Document& document, uint64_t documentState, const PartViewChoice& choice);
    // A new document: the next part shown is fitted afresh.
    void Forget();
    std::optional<uint32_t> ShownPart() const { return shownPart; }

    void SetGrid(const CGrid& grid);
    CGrid Grid() const { return grid; }
    // The bar length and grid items, checked as the grid is, and the tracks to show.
    void AddViewMenuItems(QMenu& menu);
    // The tracks the view draws (bit 0: track 1); the others are hidden, not muted.
    void SetShownTracks(uint8_t tracks);
    uint8_t ShownTracks() const { return shownTracks; }

    CPartViewEditor* Editor() const { return editor; }
    CSongStripView* SongStrip() const { return strip; }
    QString StatusLine() const;

signals:
    void StepClicked(uint32_t step);
    void GridChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitWhenSized();

    CSongStripView* strip = nullptr;
    CPartViewEditor* editor = nullptr;
    QLabel* status = nullptr;
    CGrid grid;
    std::optional<uint32_t> shownPart;
    uint64_t shownState = 0;
    bool fitPending = false;
    double fittedZoom = 0; // the zoom the last fit gave
    QMenu* barMenu = nullptr;
    QMenu* gridMenu = nullptr;
    QMenu* tracksMenu = nullptr;
    uint8_t shownTracks = 0xFF;
    uint8_t highlighted = 0xFF;
};

// A song's steps end to end; a click on a step asks for it to be selected.
class CSongStripView : public QWidget {
    Q_OBJECT
public:
    explicit CSongStripView(QWidget* parent = nullptr);

    void Show(const CMmt8Document* document, uint32_t song, std::optional<uint32_t> step);
    void SetBeatsPerBar(uint32_t beats);
    // Where the step lies, in the widget's pixels; empty for none.
    QRect StepRect(uint32_t step) const;
    // The song and step shown; kSongCount for none.
    uint32_t Song() const { return document ? song : kSongCount; }
    std::optional<uint32_t> Step() const { return step; }
    // The line where playing stands, in ticks from the song's start; empty for none. Only the
    // columns it leaves and reaches are drawn again.
    void SetPlayhead(std::optional<uint64_t> tick);
    std::optional<uint64_t> Playhead() const { return playhead; }
    // The playhead's column, in the widget's pixels; empty where none shows.
    QRect PlayheadColumn() const;

signals:
    void StepClicked(uint32_t step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CMmt8Document* document = nullptr;
    uint32_t song = 0;
    std::optional<uint32_t> step;
    uint32_t beatsPerBar = 4;
    std::optional<uint64_t> playhead;
};
