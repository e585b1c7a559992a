#include "ui/qt/partview/PartViewEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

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
        setMouseTracking(true);
        setFocusProxy(&owner);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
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
        editor.pointer = {-1, -1};
        editor.UpdateStatus();
    }

private:
    CViewPoint Point(const QMouseEvent* event) const {
        const QPointF p = event->position() + QPointF(pos());
        return {p.x(), p.y()};
    }

    CPartViewEditor& editor;
    CPartViewEditor::Strip strip;
};

CPartViewEditor::CPartViewEditor(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    for (Strip kind : {Keyboard, Ruler, Roll, Lane})
        strips[kind] = new CPartStrip(*this, kind);
    setMinimumSize(200, 160);
}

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
    Refresh();
    emit SelectionChanged();
}

void CPartViewEditor::SetTrackMasks(CTrackMasks newMasks) {
    masks = newMasks;
    Refresh();
}

void CPartViewEditor::SetLane(CLaneChoice choice) {
    lane = choice;
    strips[Lane]->update();
}

void CPartViewEditor::SetGrid(const CGrid& grid) {
    geometry.grid = grid;
    Refresh();
}

void CPartViewEditor::SetSelection(const CNoteSelection& notes) {
    selection = notes;
    selection.KeepNotesOf(part);
    Refresh();
    emit SelectionChanged();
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
    geometry.SetViewSize(width(), height());
    const auto place = [&](Strip kind, const CViewRect& r) {
        strips[kind]->setGeometry(static_cast<int>(r.left), static_cast<int>(r.top),
                                  static_cast<int>(r.width), static_cast<int>(r.height));
    };
    place(Keyboard, geometry.Keyboard());
    place(Ruler, geometry.Ruler());
    place(Roll, geometry.Roll());
    place(Lane, geometry.Lane());
}

void CPartViewEditor::Refresh() {
    for (CPartStrip* strip : strips)
        strip->update();
    UpdateStatus();
}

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
    if (text != statusText) {
        statusText = text;
        emit StatusTextChanged(statusText);
    }
}

void CPartViewEditor::Apply(const CPartEdit& edit) {
    if (edit.kind == CPartEdit::None)
        return;
    CMmt8Part edited = part;
    CEditResult result = ApplyPartEdit(edited, selection, edit, geometry.grid);
    if (!result.kept) {
        if (!result.reason.empty())
            emit EditRefused(QString::fromStdString(result.reason));
        Refresh();
        return;
    }
    part = std::move(edited);
    index.Rebuild(part);
    selection = result.selection;
    Refresh();
    emit SelectionChanged();
    emit PartEdited(part, QString::fromStdString(result.name));
}

void CPartViewEditor::StripPressed(QMouseEvent* event, CViewPoint point) {
    if (event->button() != Qt::LeftButton ||
        !(geometry.Roll().Contains(point) || geometry.Lane().Contains(point)))
        return;
    setFocus(Qt::MouseFocusReason);
    drag.Press(Context(), point, ModifiersOf(event->modifiers()));
    Refresh();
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
    if (event->button() != Qt::LeftButton || drag.GetMode() == CPartViewDrag::Mode::Idle)
        return;
    const CPartEdit edit = drag.Release(Context(), point, ModifiersOf(event->modifiers()));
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
    if (ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        ZoomIn();
    } else if (ctrl && event->key() == Qt::Key_Minus) {
        ZoomOut();
    } else if (ctrl && event->key() == Qt::Key_0) {
        FitPart();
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
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m.testFlag(Qt::ControlModifier)) {
        geometry.Zoom(notches, event->position().x());
    } else if (m.testFlag(Qt::AltModifier)) {
        // Qt turns Alt+wheel into a sideways turn; a notch is a velocity step either way.
        if (!selection.IsEmpty())
            Apply(GetVelocityWheelEdit(static_cast<int>(notches)));
        return;
    } else if (m.testFlag(Qt::ShiftModifier) || delta.y() == 0) {
        geometry.ScrollBy(-notches * geometry.Roll().width / 8, 0);
    } else {
        geometry.ScrollBy(0, -notches * 3 * CPartViewGeometry::kRowHeight);
    }
    Refresh();
    event->accept();
}
