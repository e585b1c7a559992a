/*
 * Shows one part in an editor, with a song's steps in a strip above it and a status text below.
 * Show takes a PartViewChoice, hands the song to the strip and the part to the editor, and
 * remembers the part's index and the document state so that an unchanged part is skipped. Grid and
 * track settings are kept in the pane and passed on to the views and the menu marks. The strip
 * holds a plain pointer to the document, which must stay alive until another Show replaces it.
 */
#include "ui/qt/PartPane.h"

#include "ui/qt/partview/PartPainter.h"
#include "ui/qt/partview/PartViewEditor.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The strip's steps start below its title line.
constexpr int kStripStepsTop = 22;
// As the part view's playhead.
const QColor kPlayheadColour(0xC0, 0x10, 0x40);

// Keys the view acts on itself: the window's shortcuts on the same keys act on the lists.
bool IsViewKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_Q:
        // Shift and Ctrl may be held in any mix; Alt or Meta leaves the key to the window.
        return !(m & ~(Qt::ShiftModifier | Qt::ControlModifier));
    case Qt::Key_A:
    case Qt::Key_0:
        return m == Qt::ControlModifier;
    default:
        return false;
    }
}

} // namespace

CPartPane::CPartPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Orvane_PartPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip = new CSongStripView(this);
    strip->hide();
    editor = new CPartViewEditor(this);
    editor->setObjectName(QStringLiteral("Orvane_PartView"));
    editor->installEventFilter(this);
    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    status->setContentsMargins(4, 1, 4, 1);
    status->setMinimumWidth(1);
    layout->addWidget(strip);
    layout->addWidget(editor, 1);
    // Takes up the room while the editor is hidden, so that the strip stays at the top and the
    // status at the bottom.
    layout->addStretch(0);
    layout->addWidget(status);
    connect(strip, &CSongStripView::StepClicked, this, &CPartPane::StepClicked);
    connect(editor, &CPartViewEditor::StatusTextChanged, status, &QLabel::setText);
    editor->SetGrid(grid);
}

void CPartPane::Show(const CMmt8Document& document, uint64_t documentState,
                     const PartViewChoice& choice) {
    strip->setVisible(choice.songStrip);
    if (choice.songStrip)
        strip->Show(&document, choice.song, choice.step);
    else
        strip->Show(nullptr, 0, std::nullopt);
    editor->setVisible(choice.part.has_value());
    highlighted = choice.highlighted;
    editor->SetTrackMasks({shownTracks, highlighted});
    editor->SetDrawTrack(choice.drawTrack);
    if (!choice.part) {
        // Forgotten, so that the same part coming back later counts as new and is fitted again.
        shownPart.reset();
        status->setText(QString::fromStdString(GetPartViewHint(document, choice)));
        return;
    }
    const bool samePart = shownPart == choice.part;
    // With part 3 shown at state 7, a call for part 3 at state 8 sets the part again without a new
    // fit; part 4 is set and fitted; part 3 at state 7 is skipped.
    if (!samePart || shownState != documentState) {
        editor->SetPart(document.parts[*choice.part], samePart);
        if (!samePart)
            FitWhenSized();
    }
    shownPart = choice.part;
    shownState = documentState;
}

void CPartPane::Forget() {
    // Show compares just a part index and a state number, which a new document could repeat.
    shownPart.reset();
}

// A part shown anew fits the view once the view has its size: after the layout placed it.
void CPartPane::FitWhenSized() {
    fitPending = true;
    // If the view is still hidden or without size by then, fitPending stays set and the next
    // resize tries again through eventFilter. Of several queued calls, the first that fits clears
    // it and the others do nothing.
    QTimer::singleShot(0, this, [this] {
        if (fitPending && editor->isVisible() && editor->width() > 0 && editor->height() > 0) {
            editor->FitPartWithEnd();
            fitPending = false;
            fittedZoom = editor->Geometry().PixelsPerBeat();
        }
    });
}

QString CPartPane::StatusLine() const {
    return status->text();
}

void CPartPane::SetGrid(const CGrid& newGrid) {
    grid = newGrid;
    editor->SetGrid(grid);
    strip->SetBeatsPerBar(grid.beatsPerBar);
    // The menus are null until AddViewMenuItems has run. setChecked does not emit triggered, so
    // marking an item cannot come back here through its handler.
    const auto check = [](QMenu* menu, int value) {
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions())
            action->setChecked(action->data().toInt() == value);
    };
    check(barMenu, static_cast<int>(grid.beatsPerBar));
    check(gridMenu, static_cast<int>(grid.step));
}

// The submenus belong to menu and the pane keeps plain pointers to them, so menu must live as long
// as the grid or the shown tracks may be set.
void CPartPane::AddViewMenuItems(QMenu& menu) {
    menu.addSeparator();
    barMenu = menu.addMenu(QStringLiteral("Bar &Length"));
    auto* bars = new QActionGroup(barMenu);
    for (uint32_t beats = 1; beats <= 16; ++beats) {
        QAction* action = barMenu->addAction(beats == 1 ? QStringLiteral("1 beat")
                                                        : QStringLiteral("%1 beats").arg(beats));
        action->setCheckable(true);
        action->setData(static_cast<int>(beats));
        action->setStatusTip(QStringLiteral("Count bars of this many beats in the part view"));
        bars->addAction(action);
        connect(action, &QAction::triggered, this, [this, beats] {
            CGrid changed = grid;
            changed.beatsPerBar = beats;
            SetGrid(changed);
            emit GridChanged();
        });
    }
    gridMenu = menu.addMenu(QStringLiteral("&Grid"));
    auto* steps = new QActionGroup(gridMenu);
    for (int i = 0; i < kGridStepCount; ++i) {
        const auto step = static_cast<GridStep>(i);
        QAction* action = gridMenu->addAction(QString::fromLatin1(GetGridName(step)));
        action->setCheckable(true);
        action->setData(i);
        action->setStatusTip(
            QStringLiteral("Snap and quantize the part view's notes to this step"));
        steps->addAction(action);
        connect(action, &QAction::triggered, this, [this, step] {
            CGrid changed = grid;
            changed.step = step;
            SetGrid(changed);
            emit GridChanged();
        });
    }
    SetGrid(grid);

    // Listening aside, a track can be left out of the view to see the others clearly.
    tracksMenu = menu.addMenu(QStringLiteral("&Tracks"));
    for (uint32_t track = 0; track < kTrackCount; ++track) {
        QAction* action = tracksMenu->addAction(QStringLiteral("Track &%1").arg(track + 1));
        action->setCheckable(true);
        action->setChecked(true);
        action->setStatusTip(QStringLiteral("Show or hide this track in the part view"));
        connect(action, &QAction::toggled, this, [this, track](bool on) {
            const auto bit = static_cast<uint8_t>(1u << track);
            // Unticking Track 3 has track 2 and bit 4, so 0xFF becomes 0xFB.
            SetShownTracks(on ? shownTracks | bit : shownTracks & ~bit);
        });
    }
    tracksMenu->addSeparator();
    QAction* all = tracksMenu->addAction(QStringLiteral("Show &All Tracks"));
    all->setStatusTip(QStringLiteral("Show every track in the part view"));
    connect(all, &QAction::triggered, this, [this] { SetShownTracks(0xFF); });
}

void CPartPane::SetShownTracks(uint8_t tracks) {
    shownTracks = tracks;
    editor->SetTrackMasks({shownTracks, highlighted});
    if (tracksMenu == nullptr)
        return;
    const QList<QAction*> items = tracksMenu->actions();
    // Relies on the track items being first in the menu, in track order; the bound stops before
    // the separator and Show All Tracks.
    for (uint32_t track = 0; track < kTrackCount && track < items.size(); ++track) {
        // An item that changes would otherwise emit toggled and call SetShownTracks again from
        // inside this loop.
        const QSignalBlocker quiet(items[track]);
        items[track]->setChecked(shownTracks & (1u << track));
    }
}

bool CPartPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor) {
        // Accepting the override makes Qt send the key to the editor as an ordinary key press
        // instead of firing a shortcut.
        if (event->type() == QEvent::ShortcutOverride &&
            IsViewKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        // Until the user zooms or scrolls, the part stays fitted as the view grows or shrinks.
        const CPartViewGeometry& geometry = editor->Geometry();
        // The zooms can be compared exactly, as fittedZoom was read back from this same geometry
        // after the fit.
        if (event->type() == QEvent::Resize &&
            (fitPending || (geometry.PixelsPerBeat() == fittedZoom && geometry.ScrollTick() == 0)))
            FitWhenSized();
    }
    return QWidget::eventFilter(watched, event);
}

CSongStripView::CSongStripView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Orvane_SongStrip"));
    setFixedHeight(static_cast<int>(kSongStripHeight));
    // Qt does not clear the background first, so paintEvent has to fill the strip also when there
    // is no song.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void CSongStripView::Show(const CMmt8Document* shown, uint32_t songNumber,
                          std::optional<uint32_t> selected) {
    document = shown;
    song = songNumber;
    step = selected;
    update();
}

void CSongStripView::SetBeatsPerBar(uint32_t beats) {
    beatsPerBar = beats;
    update();
}

QRect CSongStripView::StepRect(uint32_t index) const {
    if (document == nullptr || song >= kSongCount)
        return {};
    const auto spans = GetSongStepSpans(*document, document->songs[song], 0, width());
    if (index >= spans.size() || spans[index].right <= spans[index].left)
        return {};
    // Rounds outwards to whole pixels: a span from 10.4 to 20.2 covers columns 10 to 20.
    return QRectF(QPointF(spans[index].left, kStripStepsTop),
                  QPointF(spans[index].right, height() - kSongStripMargin))
        .toAlignedRect();
}

QRect CSongStripView::PlayheadColumn() const {
    if (document == nullptr || song >= kSongCount || !playhead)
        return {};
    const std::optional<double> x =
        GetSongTickX(*document, document->songs[song], 0, width(), *playhead);
    if (!x)
        return {};
    return QRect(static_cast<int>(std::floor(*x)), kStripStepsTop, 2,
                 height() - kStripStepsTop - static_cast<int>(kSongStripMargin));
}

void CSongStripView::SetPlayhead(std::optional<uint64_t> tick) {
    if (tick == playhead)
        return;
    // Taken before playhead changes, as PlayheadColumn reads it. Ticks that fall on the same pixel
    // give equal columns and no redraw; an empty column still has no height once widened, so its
    // update does nothing.
    const QRect before = PlayheadColumn();
    playhead = tick;
    const QRect after = PlayheadColumn();
    if (before != after) {
        update(before.adjusted(-1, 0, 1, 0));
        update(after.adjusted(-1, 0, 1, 0));
    }
}

void CSongStripView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (document == nullptr || song >= kSongCount) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    PaintSongStrip(painter, *document, document->songs[song], QRectF(rect()), beatsPerBar);
    // The selected step: the list's selection colour around it.
    if (step) {
        const QRect box = StepRect(*step);
        if (!box.isEmpty()) {
            painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 3));
            painter.setBrush(Qt::NoBrush);
            // Keeps the 3 pixel pen inside the step: a box over pixels 10 to 29 gets its edges at
            // 11 and 28, which the pen widens to 10 to 12 and 27 to 29.
            painter.drawRect(box.adjusted(1, 1, -2, -2));
        }
    }
    const QRect column = PlayheadColumn();
    if (!column.isEmpty())
        painter.fillRect(column, kPlayheadColour);
}

void CSongStripView::mousePressEvent(QMouseEvent* event) {
    if (document == nullptr || song >= kSongCount || event->button() != Qt::LeftButton)
        return;
    // Uses the same 0 to width() range as StepRect, so a click matches the step drawn there. The
    // selection itself moves when Show is called with the new step.
    if (const auto at =
            GetSongStepAt(*document, document->songs[song], 0, width(), event->position().x()))
        emit StepClicked(*at);
}
