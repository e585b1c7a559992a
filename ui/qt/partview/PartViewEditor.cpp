/*
 * Shows one MIDI part as four painted strips or as an event list, and turns pointer, key, wheel
 * and list input into edits of its own copy of the part. The strips forward mouse events in view
 * pixels to a shared drag object, whose finished edit goes through Apply to ApplyEdit; list edits
 * go to ApplyEdit directly. ApplyEdit works on a copy, so a refused edit leaves the part as it
 * was, while a kept one replaces the part, rebuilds the index, updates selection and list, and
 * then emits PartEdited. The index must be rebuilt whenever the part changes, before anything
 * hit-tests or paints with it.
 */
#include "ui/qt/partview/PartViewEditor.h"

#include "ui/qt/partview/EventListView.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Apart from the tracks' colours, on the light roll and the ruler alike.
const QColor kPlayheadColour(0xC0, 0x10, 0x40);

// Only Shift and Ctrl reach the drag code. The braces fill CModifiers by position, so the order
// here has to match its fields.
CModifiers ModifiersOf(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier)};
}

} // namespace

// One strip of the view: it paints its part of the geometry and hands the pointer to the
// coordinator in the view's own pixels.
class CPartStrip : public QWidget {
public:
    CPartStrip(CPartViewEditor& owner, CPartViewEditor::Strip kind)
        : QWidget(&owner), editor(owner), strip(kind) {
        // Without tracking, Qt sends moves only while a button is down, and the status text could
        // not follow a hovering pointer.
        setMouseTracking(true);
        // Focus given to a strip lands on the editor, whose keyPressEvent handles the keys for all
        // strips.
        setFocusProxy(&owner);
        // Qt no longer clears the background before a paint, so the strip's painter has to cover
        // every pixel of the exposed area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Shifts the origin to the editor's corner, so the paint functions can use geometry
        // coordinates unchanged. Point() makes the opposite shift for the mouse by adding pos().
        painter.translate(-pos());
        const CPartPaintState state = editor.PaintState();
        switch (strip) {
        case CPartViewEditor::Keyboard:
            PaintKeyboard(painter, state);
            break;
        case CPartViewEditor::Ruler:
            PaintRuler(painter, state);
            break;
        case CPartViewEditor::Roll:
            PaintRoll(painter, state);
            break;
        case CPartViewEditor::Lane:
            PaintLane(painter, state);
            break;
        }
        // Drawn last so that it lies over the notes and the ruler. UpdatePlayheadColumn repaints
        // these same two strips, so a playhead in another strip would need adding there too.
        if (editor.playhead && (strip == CPartViewEditor::Ruler || strip == CPartViewEditor::Roll))
            PaintPlayhead(painter);
    }
    void mousePressEvent(QMouseEvent* event) override { editor.StripPressed(event, Point(event)); }
    void mouseMoveEvent(QMouseEvent* event) override { editor.StripMoved(event, Point(event)); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        editor.StripReleased(event, Point(event));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        editor.StripDoubleClicked(event, Point(event));
    }
    void leaveEvent(QEvent*) override {
        // A point outside the roll, so UpdateStatus stops hit-testing and falls back to the
        // selection or the draw track.
        editor.pointer = {-1, -1};
        editor.UpdateStatus();
    }

private:
    // The painter is already in view pixels here, which is why y() and not 0 is the top of the
    // line. A playhead scrolled out of the roll is not drawn; the right edge itself counts as
    // outside.
    void PaintPlayhead(QPainter& painter) const {
        const double x = editor.geometry.XOfTick(*editor.playhead);
        const CViewRect roll = editor.geometry.Roll();
        if (x < roll.left || x >= roll.Right())
            return;
        painter.fillRect(QRectF(std::floor(x), y(), 2, height()), kPlayheadColour);
    }

    CViewPoint Point(const QMouseEvent* event) const {
        const QPointF p = event->position() + QPointF(pos());
        return {p.x(), p.y()};
    }

    CPartViewEditor& editor;
    CPartViewEditor::Strip strip;
};

CPartViewEditor::CPartViewEditor(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The array is indexed by the Strip value, and Refresh, SetPage and Layout use its entries
    // without a null check, so each kind has to be created here.
    for (Strip kind : {Keyboard, Ruler, Roll, Lane})
        strips[kind] = new CPartStrip(*this, kind);
    pages = new QTabBar(this);
    pages->setShape(QTabBar::RoundedSouth);
    pages->setExpanding(false);
    pages->setFocusPolicy(Qt::NoFocus);
    pages->addTab("Notes");
    pages->addTab("Events");
    eventList = new CEventListView(this);
    eventList->hide();
    // Called when a typed cell is committed. EditEventCell changes the copy that ApplyEdit hands
    // it, and the returned false tells the model that the text was refused and the part is
    // unchanged.
    eventList->Model().SetCellEditor(
        [this](CNoteRef ref, EventColumn column, const std::string& text) {
            std::optional<CNoteRef> edited;
            const bool kept = ApplyEdit(
                [&](CMmt8Part& p) { return EditEventCell(p, ref, column, text, geometry.grid); },
                &edited);
            // The row follows the event once the cell's editor has closed: moving the current
            // row now would close it in the middle of its commit.
            if (edited) {
                // The list is the timer's context object, so the call is dropped if the list is
                // destroyed first. The place is captured by value because edited is gone by the
                // time the timer fires.
                QTimer::singleShot(0, eventList, [this, at = *edited] {
                    updatingList = true;
                    eventList->SetCurrentRef(at);
                    updatingList = false;
                });
            }
            return kept;
        });
    UpdateList();
    connect(pages, &QTabBar::currentChanged, this,
            [this](int tab) { SetPage(tab == 1 ? PartViewPage::Events : PartViewPage::Notes); });
    connect(eventList, &CEventListView::InsertRequested, this, &CPartViewEditor::InsertListEvent);
    connect(eventList, &CEventListView::DeleteRequested, this, &CPartViewEditor::DeleteListEvents);
    connect(eventList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CPartViewEditor::ListSelectionChanged);
    setMinimumSize(200, 160);
}

CPartViewEditor::~CPartViewEditor() {
    // A cell still being typed commits when its editor goes, after the part has gone.
    eventList->Model().SetCellEditor(nullptr);
}

// Switches between the strips and the list from the tabs, the keys or a caller. The page is stored
// before the tab is changed: setCurrentIndex emits currentChanged, which calls back in here and
// must find the page already equal to return at once.
void CPartViewEditor::SetPage(PartViewPage newPage) {
    if (newPage == page)
        return;
    page = newPage;
    const bool events = page == PartViewPage::Events;
    pages->setCurrentIndex(events ? 1 : 0);
    for (CPartStrip* strip : strips)
        strip->setVisible(!events);
    eventList->setVisible(events);
    if (events) {
        // The list starts at the first note the roll has selected; the roll keeps the rest.
        updatingList = true;
        // Moving the list's current row changes its selection. The updatingList flag set above
        // keeps ListSelectionChanged from cutting the roll's selection down to that one event.
        for (uint8_t t = 0; t < kTrackCount; ++t) {
            if (!selection.tracks[t].empty()) {
                eventList->SetCurrentRef({t, selection.tracks[t].front()});
                break;
            }
        }
        updatingList = false;
        if (hasFocus())
            eventList->setFocus(Qt::OtherFocusReason);
    } else if (eventList->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    emit PageChanged(page);
}

// Lists only tracks that are both shown and highlighted: shown 1011 and highlighted 0110 give
// 0010, the second track alone. The flag is held during the refill so that selection changes it
// causes do not flow back into the roll's selection.
void CPartViewEditor::UpdateList(bool samePart) {
    updatingList = true;
    eventList->SetPart(&part, masks.shown & masks.highlighted, geometry.grid, samePart);
    updatingList = false;
}

// The one path by which the editor's own edits reach the part. Returns false for a refused edit,
// emitting EditRefused only if there is a reason to tell, and leaves firstEdited untouched. On
// success firstEdited gets the first event of the edit's resulting selection, or nothing if that
// is empty.
bool CPartViewEditor::ApplyEdit(const std::function<CEditResult(CMmt8Part&)>& edit,
                                std::optional<CNoteRef>* firstEdited) {
    CMmt8Part edited = part;
    CEditResult result = edit(edited);
    if (!result.kept) {
        if (!result.reason.empty())
            emit EditRefused(QString::fromStdString(result.reason));
        Refresh();
        return false;
    }
    part = std::move(edited);
    index.Rebuild(part);
    // Taken before KeepNotesOf below, since an edit from the list may concern an event that is not
    // a note and would then be dropped from the selection.
    std::optional<CNoteRef> first;
    for (uint8_t t = 0; t < kTrackCount && !first; ++t) {
        if (!result.selection.tracks[t].empty())
            first = CNoteRef{t, result.selection.tracks[t].front()};
    }
    selection = std::move(result.selection);
    selection.KeepNotesOf(part);
    UpdateList();
    Refresh();
    emit SelectionChanged();
    emit PartEdited(part, QString::fromStdString(result.name));
    if (firstEdited)
        *firstEdited = first;
    return true;
}

// A negative kind with a current row derives the new event from that row; a negative kind without
// one makes a note. Other kinds take time and channel from the current row, or start at time 0 on
// a track chosen below.
void CPartViewEditor::InsertListEvent(int kind) {
    const std::optional<CNoteRef> current = eventList->CurrentRef();
    const uint8_t listed = masks.shown & masks.highlighted;
    uint32_t track = kTrackCount;
    CMmt8Event event = CMmt8Event::Program(0, 0);
    if (kind < 0 && current) {
        track = current->track;
        event = GetInsertedEvent(part, *current);
    } else {
        // The track is the current row's, else the draw track if it is listed, else the lowest
        // listed one: a mask of 00001100 gives track 2. With no listed track it stays kTrackCount,
        // which InsertEvent receives as no valid track.
        if (current)
            track = current->track;
        else if (drawTrack < kTrackCount && (listed & (1u << drawTrack)))
            track = drawTrack;
        else if (listed != 0)
            track = static_cast<uint32_t>(std::countr_zero(listed));
        uint8_t channel = 0;
        uint16_t time = 0;
        if (current) {
            const CMmt8Event& at = part.tracks[current->track].events[current->index];
            time = at.time;
            if (at.GetType() != kSysexEvent)
                channel = at.GetChannel();
        } else if (track < kTrackCount && part.tracks[track].channel != 0) {
            // A track's channel counts from 1, with 0 for none set, while events count from 0, so
            // channel 10 becomes 9. With none set the event gets channel 0.
            channel = static_cast<uint8_t>(part.tracks[track].channel - 1);
        }
        event = GetNewEvent(kind < 0 ? kNoteEvent : static_cast<uint32_t>(kind), channel, time);
    }
    std::optional<CNoteRef> inserted;
    ApplyEdit([&](CMmt8Part& p) { return InsertEvent(p, track, event); }, &inserted);
    if (inserted)
        eventList->SetCurrentRef(*inserted);
}

void CPartViewEditor::DeleteListEvents() {
    CNoteSelection events;
    for (CNoteRef ref : eventList->SelectedRefs())
        events.Add(ref);
    // Read before the edit, because ApplyEdit refills the list. Afterwards the same row is chosen
    // again, clamped to what is left: deleting the last of five rows, row 4, selects row 3. No
    // current row is -1 and becomes row 0.
    const int row = eventList->currentIndex().row();
    if (ApplyEdit([&](CMmt8Part& p) { return DeleteEvents(p, events); })) {
        const int rows = eventList->Model().rowCount();
        if (rows > 0)
            eventList->SetCurrentRef(eventList->Model().GetRef(std::clamp(row, 0, rows - 1)));
    }
}

// Carries the list's selection over to the roll while the list is the visible page. Events other
// than notes are dropped first, and an unchanged result ends here, so moving between such events
// emits nothing.
void CPartViewEditor::ListSelectionChanged() {
    if (updatingList || page != PartViewPage::Events)
        return;
    CNoteSelection notes;
    for (CNoteRef ref : eventList->SelectedRefs())
        notes.Add(ref);
    notes.KeepNotesOf(part);
    if (notes == selection)
        return;
    selection = notes;
    Refresh();
    emit SelectionChanged();
}

// Takes a part from outside, so no PartEdited is emitted. The index is rebuilt before the drag is
// cancelled, since Context() hands both over. With samePart the selection survives where its notes
// still exist and the scroll position stays; otherwise both are reset.
void CPartViewEditor::SetPart(const CMmt8Part& newPart, bool samePart) {
    part = newPart;
    index.Rebuild(part);
    drag.Cancel(Context());
    if (samePart) {
        selection.KeepNotesOf(part);
    } else {
        selection.Clear();
        geometry.SetScrollTick(0);
    }
    UpdateList(samePart);
    Refresh();
    emit SelectionChanged();
}

void CPartViewEditor::SetTrackMasks(CTrackMasks newMasks) {
    masks = newMasks;
    UpdateList();
    Refresh();
}

void CPartViewEditor::SetDrawTrack(uint32_t track) {
    if (track == drawTrack)
        return;
    drawTrack = track;
    UpdateStatus();
}

void CPartViewEditor::SetLane(CLaneChoice choice) {
    lane = choice;
    strips[Lane]->update();
    // The lane's name is painted in the corner by the editor itself, so repainting the strip alone
    // would leave the old name standing.
    update();
}

void CPartViewEditor::SetGrid(const CGrid& grid) {
    geometry.grid = grid;
    UpdateList();
    Refresh();
}

void CPartViewEditor::SetSelection(const CNoteSelection& notes) {
    selection = notes;
    selection.KeepNotesOf(part);
    Refresh();
    emit SelectionChanged();
}

// The band to repaint for a playhead at this tick, or nothing if it lies outside the roll. It is
// wider than the line: at x 300.7 the line covers pixels 300 and 301, the band 298 to 302.
std::optional<CViewRect> CPartViewEditor::PlayheadColumn(uint32_t tick) const {
    const double x = geometry.XOfTick(tick);
    const CViewRect roll = geometry.Roll();
    if (x < roll.left || x >= roll.Right())
        return std::nullopt;
    return CViewRect{std::floor(x) - 2, 0, 5, geometry.Height()};
}

void CPartViewEditor::UpdatePlayheadColumn(std::optional<uint32_t> tick) {
    if (!tick)
        return;
    const std::optional<CViewRect> column = PlayheadColumn(*tick);
    if (!column)
        return;
    for (Strip kind : {Ruler, Roll}) {
        CPartStrip* strip = strips[kind];
        // update() wants the strip's own coordinates, so the strip's left edge is taken off: a
        // band at 298 in a strip starting at 60 is repainted from 238.
        strip->update(static_cast<int>(column->left) - strip->x(), 0,
                      static_cast<int>(column->width), strip->height());
    }
}

// Repaints only narrow columns, as the playhead may move often during playback. A move from x
// 300.2 to 300.7 stays in one column and needs one update; otherwise the old column is erased and
// the new one drawn.
void CPartViewEditor::SetPlayhead(std::optional<uint32_t> tick) {
    if (tick == playhead)
        return;
    const std::optional<CViewRect> before = playhead ? PlayheadColumn(*playhead) : std::nullopt;
    const std::optional<CViewRect> after = tick ? PlayheadColumn(*tick) : std::nullopt;
    const bool sameColumn = before && after && before->left == after->left;
    UpdatePlayheadColumn(playhead);
    playhead = tick;
    if (!sameColumn)
        UpdatePlayheadColumn(playhead);
}

void CPartViewEditor::ZoomIn() {
    geometry.Zoom(1, geometry.Roll().left);
    Refresh();
}

void CPartViewEditor::ZoomOut() {
    geometry.Zoom(-1, geometry.Roll().left);
    Refresh();
}

void CPartViewEditor::FitPart() {
    geometry.FitPart(part);
    Refresh();
}

// Fits the part and then leaves a little room after its end: a fit of 52 pixels a beat becomes 50.
// A part counts as blank only if it is empty and no track holds any event.
void CPartViewEditor::FitPartWithEnd() {
    geometry.FitPart(part);
    const bool blank =
        part.IsEmpty() && std::all_of(part.tracks.begin(), part.tracks.end(),
                                      [](const CMmt8Track& t) { return t.events.empty(); });
    // Nothing to fit: room to draw in at the usual zoom.
    geometry.SetPixelsPerBeat(blank ? CPartViewGeometry::kDefaultPixelsPerBeat
                                    : geometry.PixelsPerBeat() / 1.04,
                              geometry.Roll().left);
    Refresh();
}

// The result refers to the editor's members and is meant for use within one paint. During a rubber
// band there is no preview; the rectangle is copied into the band member so that its pointer
// outlives this call.
CPartPaintState CPartViewEditor::PaintState() const {
    const CPartViewDrag::Mode mode = drag.GetMode();
    if (mode == CPartViewDrag::Mode::RubberBand) {
        band = drag.Band();
        return {part, index, geometry, &selection, masks, lane, nullptr, &band};
    }
    return {part, index, geometry, &selection, masks, lane, &drag.Preview(), nullptr};
}

CPartViewContext CPartViewEditor::Context() {
    return {part, index, geometry, selection, masks, drawTrack};
}

void CPartViewEditor::resizeEvent(QResizeEvent*) {
    Layout();
}

void CPartViewEditor::Layout() {
    // The page tabs lie below the strips, so the strips keep the view's own pixels.
    const int tabs = pages->sizeHint().height();
    pages->setGeometry(0, height() - tabs, width(), tabs);
    eventList->setGeometry(0, 0, width(), std::max(height() - tabs, 0));
    // Has to come before the strips are placed, because their rectangles are computed from this
    // size. The tabs' height is taken off, and never lets the view's height go below zero.
    geometry.SetViewSize(width(), std::max(height() - tabs, 0));
    const auto place = [&](Strip kind, const CViewRect& r) {
        strips[kind]->setGeometry(static_cast<int>(r.left), static_cast<int>(r.top),
                                  static_cast<int>(r.width), static_cast<int>(r.height));
    };
    place(Keyboard, geometry.Keyboard());
    place(Ruler, geometry.Ruler());
    place(Roll, geometry.Roll());
    place(Lane, geometry.Lane());
}

void CPartViewEditor::paintEvent(QPaintEvent*) {
    // The corners between the strips; the lane's name tells what it shows.
    if (page != PartViewPage::Notes)
        return;
    QPainter painter(this);
    PaintCorners(painter, PaintState());
}

void CPartViewEditor::Refresh() {
    for (CPartStrip* strip : strips)
        strip->update();
    UpdateStatus();
}

// Describes the note under the pointer, else the first selected note in track order, else the draw
// track. The index is checked against the track before use, and the signal goes out only when the
// text differs from the last one.
void CPartViewEditor::UpdateStatus() {
    QString text;
    CNoteRef note;
    bool found = false;
    if (geometry.Roll().Contains(pointer)) {
        const CNoteHit hit = HitTestNote(part, index, geometry, masks, pointer);
        found = hit.kind != CNoteHit::None;
        note = hit.note;
    }
    for (uint8_t t = 0; t < kTrackCount && !found; ++t) {
        if (!selection.tracks[t].empty()) {
            note = {t, selection.tracks[t].front()};
            found = true;
        }
    }
    if (found && note.index < part.tracks[note.track].events.size())
        text = QString::fromStdString(GetNoteStatusText(
            note.track, part.tracks[note.track].events[note.index], geometry.grid));
    else
        text = QString::fromStdString(GetDrawTrackText(drawTrack));
    if (text != statusText) {
        statusText = text;
        emit StatusTextChanged(statusText);
    }
}

// Runs an edit from the mouse, keys or wheel on the selected notes. An edit of kind None returns
// without a repaint, so a caller that needs one has to refresh itself, as StripReleased does.
void CPartViewEditor::Apply(const CPartEdit& edit) {
    if (edit.kind == CPartEdit::None)
        return;
    const CNoteSelection notes = selection;
    std::optional<CNoteRef> edited;
    const bool kept = ApplyEdit(
        [&](CMmt8Part& p) { return ApplyPartEdit(p, notes, edit, geometry.grid); }, &edited);
    // A drawn note is heard as a pressed one is.
    if (kept && edit.kind == CPartEdit::Draw && edited)
        emit NotePressed(edited->track, edited->index);
}

// A left press on the ruler, right of the keyboard column, only reports the time there. In the
// roll or lane it starts a drag, and a note that was hit is announced for sounding.
void CPartViewEditor::StripPressed(QMouseEvent* event, CViewPoint point) {
    if (event->button() == Qt::LeftButton && geometry.Ruler().Contains(point) &&
        point.x >= geometry.Roll().left) {
        emit RulerClicked(geometry.TimeAtX(point.x));
        return;
    }
    if (event->button() != Qt::LeftButton ||
        !(geometry.Roll().Contains(point) || geometry.Lane().Contains(point)))
        return;
    setFocus(Qt::MouseFocusReason);
    // Tested before drag.Press, so it names the note as it lay when the button went down. A press
    // in the lane has no hit and sounds nothing.
    const CNoteHit hit = geometry.Roll().Contains(point)
                             ? HitTestNote(part, index, geometry, masks, point)
                             : CNoteHit{};
    drag.Press(Context(), point, ModifiersOf(event->modifiers()));
    Refresh();
    if (hit.kind != CNoteHit::None)
        emit NotePressed(hit.note.track, static_cast<uint32_t>(hit.note.index));
}

void CPartViewEditor::StripMoved(QMouseEvent* event, CViewPoint point) {
    pointer = point;
    if (drag.GetMode() != CPartViewDrag::Mode::Idle) {
        drag.MoveTo(Context(), point, ModifiersOf(event->modifiers()));
        Refresh();
        return;
    }
    UpdateStatus();
}

void CPartViewEditor::StripReleased(QMouseEvent* event, CViewPoint point) {
    // A press on the ruler starts no drag, so its release ends here.
    if (event->button() != Qt::LeftButton || drag.GetMode() == CPartViewDrag::Mode::Idle)
        return;
    const CPartEdit edit = drag.Release(Context(), point, ModifiersOf(event->modifiers()));
    // Sent even when no edit follows, since the drag works on the selection through Context() and
    // a rubber band changes nothing else.
    emit SelectionChanged();
    if (edit.kind == CPartEdit::None)
        Refresh();
    else
        Apply(edit);
}

void CPartViewEditor::StripDoubleClicked(QMouseEvent* event, CViewPoint point) {
    if (event->button() != Qt::LeftButton || !geometry.Roll().Contains(point))
        return;
    Apply(CPartViewDrag::DoubleClick(Context(), point, ModifiersOf(event->modifiers())));
}

void CPartViewEditor::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Equal is accepted beside Plus so that zooming in needs no Shift on keyboards where both
    // share a key.
    if (ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        ZoomIn();
    } else if (ctrl && event->key() == Qt::Key_Minus) {
        ZoomOut();
    } else if (ctrl && event->key() == Qt::Key_0) {
        FitPart();
    } else if (ctrl && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        SetPage(event->key() == Qt::Key_PageDown ? PartViewPage::Events : PartViewPage::Notes);
    } else if (ctrl && event->key() == Qt::Key_A) {
        SetSelection(SelectAllNotes(part, masks.shown));
    } else if (event->key() == Qt::Key_Escape && drag.GetMode() != CPartViewDrag::Mode::Idle) {
        drag.Cancel(Context());
        Refresh();
    } else {
        static constexpr std::pair<int, PartViewKey> kKeys[] = {
            {Qt::Key_Left, PartViewKey::Left},     {Qt::Key_Right, PartViewKey::Right},
            {Qt::Key_Up, PartViewKey::Up},         {Qt::Key_Down, PartViewKey::Down},
            {Qt::Key_Delete, PartViewKey::Delete}, {Qt::Key_Q, PartViewKey::Quantize}};
        for (const auto& [key, viewKey] : kKeys) {
            // Shift passes through as a variant of the edit, while Ctrl with these keys goes to
            // the base class. With nothing selected the key is still consumed, so an arrow does
            // not reach the parent widget.
            if (event->key() == key && !ctrl) {
                if (!selection.IsEmpty())
                    Apply(GetKeyEdit(viewKey, shift, geometry.grid));
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
}

void CPartViewEditor::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Qt reports 120 units for a usual wheel notch, so 240 gives 2. The horizontal turn counts
    // only if there is no vertical one.
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m.testFlag(Qt::ControlModifier)) {
        // Zooms about the pointer's x, unlike the keys, which hold the roll's left edge.
        geometry.Zoom(notches, event->position().x());
    } else if (m.testFlag(Qt::AltModifier)) {
        // Qt turns Alt+wheel into a sideways turn; a notch is a velocity step either way.
        if (!selection.IsEmpty())
            Apply(GetVelocityWheelEdit(static_cast<int>(notches)));
        return;
    } else if (m.testFlag(Qt::ShiftModifier) || delta.y() == 0) {
        // One notch is an eighth of the roll's width, 100 pixels of 800; vertically it is three
        // rows. The sign is turned because a wheel turned towards the user gives a negative delta
        // but scrolls forward.
        geometry.ScrollBy(-notches * geometry.Roll().width / 8, 0);
    } else {
        geometry.ScrollBy(0, -notches * 3 * CPartViewGeometry::kRowHeight);
    }
    Refresh();
    event->accept();
}
