/*
 * Paints the part view (corners, ruler, keyboard, roll and lane) and a strip of a song's steps
 * with miniatures of their notes. Positions come from the geometry in the paint state, so the
 * areas agree on where a tick or a pitch lies, and ForVisibleEvents hands out the events of the
 * shown tracks in draw order. Row backgrounds, the lane and the miniatures are written straight
 * into images at the device's resolution and then copied. Functions that set a clip save the
 * painter first and restore it before they return.
 */
#include "ui/qt/partview/PartPainter.h"

#include "streams/Format.h"
#include "ui/partview/EventList.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor kRollBackground(0xFA, 0xFA, 0xF7);
const QColor kBlackKeyRow(0xEC, 0xEC, 0xE8);
const QColor kPastEnd(0xD6, 0xD6, 0xD2);
const QColor kBarLine(0x70, 0x70, 0x70);
const QColor kBeatLine(0xB8, 0xB8, 0xB4);
const QColor kStepLine(0xE0, 0xE0, 0xDC);
const QColor kText(0x20, 0x20, 0x20);
const QColor kEndMark(0x20, 0x20, 0x20);

QRectF ToQt(const CViewRect& r) {
    return {r.left, r.top, r.width, r.height};
}

QFont SmallFont() {
    QFont font;
    font.setPixelSize(10);
    return font;
}

// Velocity as the fill's strength: even the softest note stays visible. Opaque, mixed with the
// roll's background, so that thousands of notes fill at the raster engine's fastest.
QColor NoteFill(uint32_t track, uint8_t velocity, bool dimmed) {
    const QColor colour = GetTrackColour(track);
    // Velocity 0 gives 0.3, 64 about 0.65 and 127 gives 1; dimming takes a quarter of that. For a
    // red of 0 over the background's 250, strength 0.3 mixes to 250 - 250 * 0.3 = 175.
    double strength = 0.3 + 0.7 * std::min<int>(velocity, 127) / 127.0;
    if (dimmed)
        strength *= 0.25;
    const auto mix = [&](int c, int b) {
        return static_cast<int>(std::lround(b + (c - b) * strength));
    };
    return QColor(mix(colour.red(), kRollBackground.red()),
                  mix(colour.green(), kRollBackground.green()),
                  mix(colour.blue(), kRollBackground.blue()));
}

// Every colour a frame's notes take, worked out once a frame instead of once a note.
struct CNotePalette {
    // Indexed by track, then by velocity. Fill masks the velocity to 0..127, so a byte above that
    // cannot run past the inner array.
    std::array<std::array<QRgb, 128>, kTrackCount> fill, dimmedFill;
    std::array<QRgb, kTrackCount> outline, lane, dimmedLane;

    CNotePalette() {
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            for (uint8_t v = 0; v < 128; ++v) {
                fill[t][v] = NoteFill(t, v, false).rgb();
                dimmedFill[t][v] = NoteFill(t, v, true).rgb();
            }
            outline[t] = GetTrackColour(t).darker(170).rgb();
            // Track 8's black would read as the lane's lines and selected sticks: a grey instead.
            lane[t] = t == 7 ? QColor(0x80, 0x80, 0x80).rgb() : GetTrackColour(t).rgb();
            // The fill of the softest note, made 15 per cent brighter.
            dimmedLane[t] = NoteFill(t, 0, false).lighter(115).rgb();
        }
    }
    QColor Fill(uint32_t track, uint8_t velocity, bool dimmed) const {
        return QColor::fromRgb((dimmed ? dimmedFill : fill)[track][velocity & 0x7F]);
    }
};

// Built at the first call and kept until the program ends, which works because the track colours
// and the roll's background never change.
const CNotePalette& Palette() {
    static const CNotePalette palette;
    return palette;
}

// A clear bit in highlighted dims the track: a mask of 2 leaves the track with index 1 at full
// strength and dims the others.
bool IsDimmed(CTrackMasks masks, uint32_t track) {
    return (masks.highlighted >> track & 1) == 0;
}

// The rectangle of a note as the preview would leave it.
CMmt8Event Previewed(const CMmt8Event& note, const CPartEdit& edit) {
    // Works on a copy, so the part stays as it is while the user drags. Kinds other than Move and
    // ChangeLength return the note unchanged.
    CMmt8Event moved = note;
    if (edit.kind == CPartEdit::Move) {
        // The semitones stop at the ends of the pitch range: note 126 moved up by 3 becomes 127,
        // not 129.
        const int pitch = std::clamp(note.GetNote() + edit.semitones, 0, 127);
        moved = CMmt8Event::Note(note.GetChannel(), static_cast<uint8_t>(pitch), note.GetVelocity(),
                                 note.GetDuration());
        // The note was built anew for its pitch, so its time has to be set afterwards. A move of
        // -24 from tick 10 stops at 0, and the upper limit is what 16 bits hold.
        moved.time = static_cast<uint16_t>(std::clamp<int32_t>(note.time + edit.ticks, 0, 0xFFFF));
    } else if (edit.kind == CPartEdit::ChangeLength) {
        // A note keeps at least one tick, however far its end is dragged to the left.
        moved.SetDuration(
            static_cast<uint16_t>(std::clamp<int32_t>(note.GetDuration() + edit.ticks, 1, 0xFFFF)));
    }
    return moved;
}

// Calls draw for each event of the shown tracks, in draw order, that may lie in the ticks the
// roll shows.
template <typename Draw> void ForVisibleEvents(const CPartPaintState& state, Draw draw) {
    const uint32_t from = state.geometry.FirstVisibleTick();
    const uint32_t to = state.geometry.LastVisibleTick();
    for (uint8_t track : GetDrawOrder(state.masks)) {
        // The range is half open, last not included. It comes from state.index, which is separate
        // from the events, so the loop also stops at the track's size and cannot read past the
        // vector.
        const auto [first, last] = state.index.GetRange(state.part, track, from, to);
        const auto& events = state.part.tracks[track].events;
        for (size_t i = first; i < last && i < events.size(); ++i)
            draw(track, static_cast<uint32_t>(i), events[i]);
    }
}

// How many of the device's pixels a view pixel takes where that is a whole number, as at twice
// the scale; 1 otherwise. The images drawn straight into pixels are made at the device's
// resolution, so that they are copied, not scaled.
int GetPixelScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    // A rotated or sheared painter gets 1, as its pixels do not line up with an image's rows.
    if (t.type() > QTransform::TxScale)
        return 1;
    const long whole = std::lround(t.m11());
    // A scale of 2.0 gives 2. A scale of 1.5 rounds to 2 but is not equal to it, so it gives 1, as
    // do scales above 4 and those that differ across and down.
    return whole >= 2 && whole <= 4 && t.m11() == static_cast<double>(whole) && t.m22() == t.m11()
               ? static_cast<int>(whole)
               : 1;
}

// One scanline of a row's background: its shade up to the part's end, the darker one beyond, and
// the bars', beats' and grid steps' lines. Rows are filled with it as an opaque texture: a line
// drawn down the roll would cost a call per row of pixels, a hundred of them per frame.
QImage GetRowPattern(const CPartViewGeometry& geometry, const CViewRect& area, double endX,
                     QColor shade, QColor pastEnd, int scale) {
    // At least one pixel wide, because an image without width has no scanline to write to.
    const int width = std::max(static_cast<int>(area.width), 1);
    QImage row(width * scale, 1, QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<QRgb*>(row.scanLine(0));
    // Counted in view pixels from the area's left edge. With the area at 40 and the end at 100.4
    // the shade covers 60 pixels, 120 in the image at scale 2, and the darker colour the rest.
    const int end = std::clamp(static_cast<int>(std::lround(endX - area.left)), 0, width);
    std::fill(pixels, pixels + end * scale, shade.rgb());
    std::fill(pixels + end * scale, pixels + width * scale, pastEnd.rgb());
    // The marks are written over both shades, so the grid goes on past the part's end. Each line
    // is one view pixel wide, which is scale pixels in the image.
    for (const CRulerMark& mark : geometry.GetRulerMarks()) {
        const int x = static_cast<int>(mark.x - area.left);
        if (x >= 0 && x < width) {
            const QRgb line = (mark.kind == CRulerMark::Bar    ? kBarLine
                               : mark.kind == CRulerMark::Beat ? kBeatLine
                                                               : kStepLine)
                                  .rgb();
            std::fill_n(pixels + x * scale, scale, line);
        }
    }
    return row;
}

// The pattern made at scale times the view's resolution lies one to one on the device's pixels.
void FillWithPattern(QPainter& painter, const QRectF& rect, const QImage& pattern, double left,
                     int scale) {
    QBrush brush(pattern);
    // The shift puts the pattern's first pixel on the area's left edge instead of the painter's
    // origin. No shift down is needed: the pattern is one row high and repeats unchanged.
    brush.setTransform(QTransform::fromTranslate(left, 0).scale(1.0 / scale, 1.0 / scale));
    painter.fillRect(rect, brush);
}

// A step's miniature: the notes of the tracks in the mask, the part's time across the width and
// its pitches spread over the height, straight into the pixels of a transparent image.
QImage GetMiniature(const CMmt8Part& part, uint8_t trackMask, double viewWidth, double viewHeight,
                    QSize viewSize, int scale) {
    // From here on sizes are in the device's pixels; the pixel ratio set at the end turns the
    // image back to view size when it is drawn.
    const double width = viewWidth * scale;
    const double height = viewHeight * scale;
    const QSize size = viewSize * scale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Low starts above high, so the first note sets both. Without notes high - low + 1 is -126,
    // the minimum of 12 rows takes over, and the drawing loop finds nothing to draw.
    int low = 127, high = 0;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        for (const CMmt8Event& e : part.tracks[t].events) {
            if (e.GetType() == kNoteEvent && (trackMask >> t & 1)) {
                low = std::min<int>(low, e.GetNote());
                high = std::max<int>(high, e.GetNote());
            }
        }
    }
    // At least 12 rows, so that a part on a single pitch does not become one thick block.
    const double rows = std::max(high - low + 1, 12);
    // The minimum of 1 keeps the divisions below defined for a part without beats.
    const double ticksWide = std::max<double>(part.beatCount * kTicksPerBeat, 1);
    const double rowHeight = std::max(height / rows, 1.5 * scale);
    auto* const pixels = reinterpret_cast<QRgb*>(image.bits());
    const size_t stride = static_cast<size_t>(image.bytesPerLine()) / sizeof(QRgb);
    const CNotePalette& palette = Palette();
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        if (!(trackMask >> t & 1))
            continue;
        for (const CMmt8Event& e : part.tracks[t].events) {
            // Notes that start at or after the part's end are left out; one that runs over the end
            // is cut at the width below.
            if (e.GetType() != kNoteEvent || e.time >= ticksWide)
                continue;
            const double nx = e.time / ticksWide * width;
            const double nw = std::max(e.GetDuration() / ticksWide * width, 1.0);
            // Rows count up from the bottom edge. For pitches 60 to 64 in a height of 48 there are
            // 12 rows of 4: note 60 starts at 48 - 4 = 44 and note 64 at 48 - 20 = 28.
            const double ny = height - (e.GetNote() - low + 1) * height / rows;
            const int x0 = std::max(static_cast<int>(std::lround(nx)), 0);
            // Rounding can make a short note vanish, so it gets at least one pixel, yet never one
            // beyond the image. The max in the fill below turns a reversed span into an empty one.
            const int x1 =
                std::min(std::max(static_cast<int>(std::lround(std::min(nx + nw, width))), x0 + 1),
                         size.width());
            const int y0 = std::max(static_cast<int>(std::lround(ny)), 0);
            const int y1 = std::min(std::max(static_cast<int>(std::lround(ny + rowHeight)), y0 + 1),
                                    size.height());
            const QRgb rgb = palette.fill[t][e.GetVelocity() & 0x7F];
            for (int y = y0; y < y1; ++y)
                std::fill(pixels + y * stride + x0, pixels + y * stride + std::max(x1, x0), rgb);
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QColor GetTrackColour(uint32_t track) {
    // Blue, orange, bluish green, vermilion, sky blue, reddish purple, yellow, black.
    static const std::array<QColor, kTrackCount> kColours = {
        QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00), QColor(0x00, 0x9E, 0x73),
        QColor(0xD5, 0x5E, 0x00), QColor(0x56, 0xB4, 0xE9), QColor(0xCC, 0x79, 0xA7),
        QColor(0xF0, 0xE4, 0x42), QColor(0x00, 0x00, 0x00)};
    // The remainder gives a colour for any number, starting over after the last track.
    return kColours[track % kTrackCount];
}

void PaintKeyboard(QPainter& painter, const CPartPaintState& state) {
    const CPartViewGeometry& geometry = state.geometry;
    const CViewRect area = geometry.Keyboard();
    painter.save();
    // The clip is the smallest rectangle of whole pixels around the area, which keeps labels that
    // reach over a key's edge from painting into the neighbouring areas.
    painter.setClipRect(ToQt(area).toAlignedRect());
    painter.fillRect(ToQt(area), Qt::white);
    painter.setFont(SmallFont());
    const double h = CPartViewGeometry::kRowHeight;
    for (const CKeyRow& row : geometry.GetKeyRows()) {
        const QRectF key(area.left, row.top, area.width, h);
        if (row.black)
            painter.fillRect(QRectF(area.left, row.top, area.width * 0.6, h),
                             QColor(0x30, 0x30, 0x30));
        // Pitch 60 is a C (60 % 12 = 0) and 65 an F (65 % 12 = 5). Lower pitches lie further down,
        // so the boundary to the B or E is the row's bottom edge.
        if (row.pitch % 12 == 0 || row.pitch % 12 == 5) {
            // The line under C and F, where two white keys meet.
            painter.setPen(QColor(0xA0, 0xA0, 0xA0));
            painter.drawLine(QPointF(area.left, row.top + h - 0.5),
                             QPointF(area.Right(), row.top + h - 0.5));
        }
        if (!row.label.empty()) {
            painter.setPen(kText);
            painter.drawText(key.adjusted(0, -1, -3, 1), Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromStdString(row.label));
        }
    }
    // Drawn after the keys, whose fills would cover it.
    painter.setPen(kBarLine);
    painter.drawLine(QPointF(area.Right() - 0.5, area.top),
                     QPointF(area.Right() - 0.5, area.Bottom()));
    painter.restore();
}

void PaintRuler(QPainter& painter, const CPartPaintState& state) {
    const CPartViewGeometry& geometry = state.geometry;
    const CViewRect area = geometry.Ruler();
    painter.save();
    painter.setClipRect(ToQt(area).toAlignedRect());
    painter.fillRect(ToQt(area), QColor(0xF0, 0xF0, 0xEC));
    painter.setFont(SmallFont());
    for (const CRulerMark& mark : geometry.GetRulerMarks()) {
        // A bar line takes the ruler's full height, while beats and steps share a colour and
        // differ by length alone, 6 and 3 pixels.
        const double length = mark.kind == CRulerMark::Bar    ? area.height
                              : mark.kind == CRulerMark::Beat ? 6
                                                              : 3;
        painter.setPen(mark.kind == CRulerMark::Bar ? kBarLine : kBeatLine);
        painter.drawLine(QPointF(mark.x + 0.5, area.Bottom() - length),
                         QPointF(mark.x + 0.5, area.Bottom()));
        if (!mark.label.empty()) {
            // Bars stand out from the beats between them.
            QFont font = SmallFont();
            font.setBold(mark.kind == CRulerMark::Bar);
            painter.setFont(font);
            painter.setPen(kText);
            painter.drawText(
                QRectF(mark.x + 3, area.top, CPartViewGeometry::kMinLabelSpacing, area.height - 6),
                Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(mark.label));
        }
    }
    // SysEx events as small marks along the bottom, in their track's colour.
    ForVisibleEvents(state, [&](uint32_t track, uint32_t, const CMmt8Event& event) {
        if (event.GetType() != kSysexEvent)
            return;
        const double x = geometry.XOfTick(event.time);
        // Three pixels wide and centred on the event's tick: at x = 100 it runs from 98.5 to
        // 101.5.
        painter.fillRect(QRectF(x - 1.5, area.Bottom() - 8, 3, 8), GetTrackColour(track));
    });
    // The part's end: a flag and "End".
    if (!state.part.IsEmpty()) {
        const double x = geometry.PartEndX(state.part);
        painter.setPen(QPen(kEndMark, 2));
        painter.drawLine(QPointF(x, area.top), QPointF(x, area.Bottom()));
        painter.drawText(QRectF(x + 3, area.Bottom() - 12, 40, 12),
                         Qt::AlignLeft | Qt::AlignVCenter, "End");
    }
    painter.setPen(kBarLine);
    painter.drawLine(QPointF(area.left, area.Bottom() - 0.5),
                     QPointF(area.Right(), area.Bottom() - 0.5));
    painter.restore();
}

void PaintRoll(QPainter& painter, const CPartPaintState& state) {
    const CPartViewGeometry& geometry = state.geometry;
    const CViewRect area = geometry.Roll();
    painter.save();
    painter.setClipRect(ToQt(area).toAlignedRect());
    // Each pixel filled once, row by row: the rows' shades, and beyond the part's end a darker
    // one, where notes are drawn but do not play.
    const double h = CPartViewGeometry::kRowHeight;
    // An end scrolled out to the left becomes the left edge, which makes the rows dark throughout;
    // one beyond the right edge leaves them light. The end line further down is drawn only
    // strictly between the edges, so a clamped value draws none.
    const double endX = std::clamp(geometry.PartEndX(state.part), area.left, area.Right());
    const std::vector<CKeyRow> rows = geometry.GetKeyRows();
    const int scale = GetPixelScale(painter);
    // Two patterns serve all rows, one for white keys and one for black. Both carry the same
    // lines, so the grid runs through from row to row.
    const QImage white = GetRowPattern(geometry, area, endX, kRollBackground, kPastEnd, scale);
    const QImage black =
        GetRowPattern(geometry, area, endX, kBlackKeyRow, kPastEnd.darker(106), scale);
    double filledTo = area.top;
    for (const CKeyRow& row : rows) {
        // Rows at the top and bottom may be partly scrolled out, so each is cut to the area.
        const double top = std::max(row.top, area.top);
        const double bottom = std::min(row.top + h, area.Bottom());
        if (bottom <= top)
            continue;
        FillWithPattern(painter, QRectF(area.left, top, area.width, bottom - top),
                        row.black ? black : white, area.left, scale);
        filledTo = std::max(filledTo, bottom);
    }
    // Where the roll is taller than its rows, the space below the lowest one gets the colour used
    // past the part's end.
    if (filledTo < area.Bottom())
        painter.fillRect(QRectF(area.left, filledTo, area.width, area.Bottom() - filledTo),
                         kPastEnd);
    for (const CKeyRow& row : rows) {
        if (row.pitch % 12 == 0)
            painter.fillRect(QRectF(area.left, row.top + h - 1, area.width, 1), kBeatLine);
    }
    if (!state.part.IsEmpty() && endX > area.left && endX < area.Right())
        painter.fillRect(QRectF(endX - 1, area.top, 2, area.height), kEndMark);

    // These two kinds show where the selected notes would go. A note being drawn is not in the
    // part yet and gets its own rectangle after the loop.
    const bool previewing = state.preview && (state.preview->kind == CPartEdit::Move ||
                                              state.preview->kind == CPartEdit::ChangeLength);
    // Whole pixels and one-pixel pens: the raster engine's fast paths, for thousands of notes.
    const auto pixels = [](const CViewRect& r) {
        // Leaves a free pixel above and below, so that notes on neighbouring pitches stay apart. A
        // rectangle from x 10.6 to 15.6 and y 20 to 30 becomes x 10, y 21, 6 wide and 8 high. Two
        // pixels is the least width, so short notes stay visible.
        const int left = static_cast<int>(std::floor(r.left));
        const int top = static_cast<int>(std::floor(r.top)) + 1;
        return QRect(left, top, std::max(static_cast<int>(std::lround(r.Right())) - left, 2),
                     static_cast<int>(r.height) - 2);
    };
    const CNotePalette& palette = Palette();
    ForVisibleEvents(state, [&](uint32_t track, uint32_t i, const CMmt8Event& note) {
        if (note.GetType() != kNoteEvent)
            return;
        const CViewRect r = geometry.NoteRect(note);
        // The events were picked by tick alone, so notes on pitches scrolled out of sight are
        // dropped here.
        if (r.Bottom() < area.top || r.top > area.Bottom() || r.left > area.Right())
            return;
        const bool dimmed = IsDimmed(state.masks, track);
        // The selection names a note by its track and its index in that track, the same index that
        // ForVisibleEvents passes on.
        const bool selected =
            state.selection && state.selection->Contains({static_cast<uint8_t>(track), i});
        const QRect rect = pixels(r);
        // The outline as a fill under the note's own: a dark edge, or dark and white when
        // selected, so that it shows on every colour.
        if (selected) {
            painter.fillRect(rect, kText);
            painter.fillRect(rect.adjusted(1, 1, -1, -1), Qt::white);
            painter.fillRect(rect.adjusted(2, 2, -2, -2),
                             palette.Fill(track, note.GetVelocity(), false));
        } else if (!dimmed && rect.width() > 3) {
            painter.fillRect(rect, QColor::fromRgb(palette.outline[track]));
            painter.fillRect(rect.adjusted(1, 1, -1, -1),
                             palette.Fill(track, note.GetVelocity(), false));
        } else {
            // Dimmed notes and those up to 3 pixels wide go without an edge, which takes a pixel
            // on each side and would leave one pixel of colour at most.
            painter.fillRect(rect, palette.Fill(track, note.GetVelocity(), dimmed));
        }
        if (selected && previewing) {
            painter.setPen(QPen(kText, 1, Qt::DashLine));
            // The note itself stays painted at its old place; the dashed frame shows the result of
            // letting go.
            painter.drawRect(pixels(geometry.NoteRect(Previewed(note, *state.preview))));
        }
    });
    if (state.preview && state.preview->kind == CPartEdit::Draw) {
        const double top = geometry.YOfPitch(state.preview->pitch);
        const double left = geometry.XOfTick(state.preview->time);
        painter.setPen(QPen(kText, 1, Qt::DashLine));
        painter.drawRect(
            QRectF(left, top + 1, state.preview->length * geometry.PixelsPerTick(), h - 2));
    }
    if (state.part.IsEmpty()) {
        painter.setPen(kText);
        painter.drawText(ToQt(area), Qt::AlignCenter, "Empty part");
    }
    // Comes last: the brush set here would otherwise fill the dashed rectangles drawn above.
    if (state.band) {
        painter.setPen(QPen(kText, 1, Qt::DashLine));
        painter.setBrush(QColor(0x00, 0x72, 0xB2, 0x30));
        painter.drawRect(ToQt(*state.band));
    }
    painter.restore();
}

void PaintLane(QPainter& painter, const CPartPaintState& state) {
    const CPartViewGeometry& geometry = state.geometry;
    const CViewRect area = geometry.Lane();
    // Below this height the lane is left unpainted. It also keeps span, the height less 6, above
    // zero.
    if (area.height < 8 || area.width < 1)
        return;
    // The sticks go straight into the lane's pixels: one per note, each a call per row of
    // pixels through the painter.
    const int scale = GetPixelScale(painter);
    // The end is put at the right edge and both shades are white, so the lane shows the grid lines
    // but no darker stretch past the part's end.
    const QImage pattern = GetRowPattern(geometry, area, area.Right(), Qt::white, Qt::white, scale);
    const int width = pattern.width() / scale;
    const int height = static_cast<int>(area.height);
    QImage canvas(pattern.width(), height * scale, QImage::Format_ARGB32_Premultiplied);
    // Both images have the same width and format, so their lines are equally long and can be
    // copied as bytes.
    for (int y = 0; y < canvas.height(); ++y)
        std::copy_n(pattern.constScanLine(0), pattern.bytesPerLine(), canvas.scanLine(y));
    auto* const pixels = reinterpret_cast<QRgb*>(canvas.bits());
    const size_t stride = static_cast<size_t>(canvas.bytesPerLine()) / sizeof(QRgb);
    // In the view's pixels, each as scale by scale of the canvas's.
    const auto fill = [&](int x0, int x1, int y0, int y1, QRgb rgb) {
        for (int y = y0 * scale; y < y1 * scale; ++y)
            std::fill(pixels + y * stride + x0 * scale,
                      pixels + y * stride + std::max(x1, x0) * scale, rgb);
    };
    fill(0, width, 0, 1, kBarLine.rgb());
    // Turns view coordinates into the lane's own and cuts the bar to the canvas. A bar 4 wide that
    // starts half a pixel left of the area begins at -1, so pixels 0 to 2 are filled. The top
    // stops at 1, which keeps the separating line in row 0 intact.
    const auto bar = [&](double left, double top, int w, double h, QColor colour) {
        const int x0 = std::max(static_cast<int>(std::floor(left - area.left)), 0);
        const int x1 = std::min(static_cast<int>(std::floor(left - area.left)) + w, width);
        const int y0 = std::max(static_cast<int>(std::floor(top - area.top)), 1);
        const int y1 = std::min(static_cast<int>(std::ceil(top - area.top + h)), height);
        fill(x0, x1, y0, y1, colour.rgb());
    };
    const CLaneChoice lane = state.lane;
    // The margins leave room for the heads of 3 pixels. In a lane 60 high the value 0 lies at 58
    // and 1 at 58 - 54 = 4, so the heads cover 57 to 60 and 3 to 6.
    const double bottom = area.Bottom() - 2;
    const double span = area.height - 6;
    const int velocityDelta = state.preview && state.preview->kind == CPartEdit::ChangeVelocity
                                  ? state.preview->velocity
                                  : 0;
    struct Label {
        double x, y;
        int number;
    };
    // Collected during the loop and drawn at the end, because the canvas is painted over the lane
    // first and would cover them.
    std::vector<Label> labels;
    const CNotePalette& palette = Palette();
    ForVisibleEvents(state, [&](uint32_t track, uint32_t i, const CMmt8Event& event) {
        const uint32_t type = event.GetType();
        const double x = geometry.XOfTick(event.time);
        // Two pixels of leeway on the left, since a head starts up to 2 pixels before its tick and
        // can still reach into view.
        if (x < area.left - 2 || x > area.Right())
            return;
        // Pale colours for dimmed tracks, opaque all.
        const QColor colour = QColor::fromRgb(
            IsDimmed(state.masks, track) ? palette.dimmedLane[track] : palette.lane[track]);
        if (lane.kind == CLaneChoice::Velocity) {
            if (type != kNoteEvent)
                return;
            const bool selected =
                state.selection && state.selection->Contains({static_cast<uint8_t>(track), i});
            // A velocity drag shows on the selected notes as it happens, within 1..127: 120 raised
            // by 20 shows as 127, and a note lowered far stays at 1.
            const int velocity =
                std::clamp(event.GetVelocity() + (selected ? velocityDelta : 0), 1, 127);
            const double y = geometry.YOfVelocity(velocity);
            bar(x, y, 2, area.Bottom() - y, selected ? kText : colour);
            bar(x - 1, y, 4, 2, selected ? kText : colour);
            return;
        }
        // Stays -1 when the event does not belong to the chosen lane, so that a real value of 0 is
        // still drawn. A bend of -8192 gives 0, one at rest about 0.5 and 8191 gives 1.
        double value = -1; // 0..1 of the lane's height
        if (lane.kind == CLaneChoice::Controller && type == kControlEvent &&
            event.GetController() == lane.controller)
            value = event.GetValue() / 127.0;
        else if (lane.kind == CLaneChoice::PitchBend && type == kPitchBendEvent)
            value = (GetBendValue(event) + 8192) / 16383.0; // MSB and LSB, the middle at rest
        else if (lane.kind == CLaneChoice::Aftertouch && type == kAftertouchEvent)
            value = event.GetPressure() / 127.0;
        if (value >= 0) {
            const double y = bottom - value * span;
            if (lane.kind == CLaneChoice::PitchBend) {
                // Bends grow up or down from the middle line. A bend at rest would have no height,
                // so it gets one pixel.
                const double centre = bottom - span / 2;
                bar(x, std::min(y, centre), 2, std::max(std::abs(centre - y), 1.0), colour);
            } else {
                bar(x, y, 2, area.Bottom() - y, colour);
            }
            bar(x - 2, y - 1, 5, 3, colour);
        } else if (lane.kind == CLaneChoice::Program && type == kProgramEvent) {
            // Programs as markers with their numbers, counted from 1 as the device shows them.
            bar(x, area.top + 2, 2, area.height - 4, colour);
            // Four label rows, 12 pixels apart, taken by track in turn: index 0 writes at 14,
            // index 1 and index 5 both at 26. Programs that change together on neighbouring tracks
            // stay readable this way.
            labels.push_back({x + 4, area.top + 14 + 12 * (track % 4), event.GetProgram() + 1});
        }
    });
    canvas.setDevicePixelRatio(scale);
    painter.drawImage(QPointF(area.left, area.top), canvas);
    if (!labels.empty()) {
        painter.save();
        painter.setClipRect(ToQt(area).toAlignedRect());
        painter.setFont(SmallFont());
        painter.setPen(kText);
        for (const Label& label : labels)
            painter.drawText(QPointF(label.x, label.y), QString::number(label.number));
        painter.restore();
    }
}

void PaintCorners(QPainter& painter, const CPartPaintState& state) {
    // The corners left of the ruler and of the lane.
    const CPartViewGeometry& g = state.geometry;
    const QColor corner(0xF0, 0xF0, 0xEC);
    painter.fillRect(QRectF(0, 0, g.Keyboard().width, g.Ruler().height), corner);
    painter.fillRect(QRectF(0, g.Lane().top, g.Keyboard().width, g.Height() - g.Lane().top),
                     corner);
    // What the lane shows, in its corner.
    static const char* const kLaneNames[] = {"Velocity", "Control", "Bend", "Touch", "Program"};
    const CViewRect lane = g.Lane();
    if (lane.height > 12) {
        painter.setFont(SmallFont());
        painter.setPen(kText);
        // The names follow the order of the lane kinds, so a new kind needs its name at the same
        // place and a larger divisor. The remainder keeps the index inside the array. A controller
        // lane replaces the name with its number, such as "CC 7".
        QString name = kLaneNames[state.lane.kind % 5];
        if (state.lane.kind == CLaneChoice::Controller)
            name = QString("CC %1").arg(state.lane.controller);
        painter.drawText(QRectF(0, lane.top + 2, g.Keyboard().width - 3, 14),
                         Qt::AlignRight | Qt::AlignVCenter, name);
    }
}

// The order shows in one place: when the lane is higher than 12, PaintCorners leaves the small
// font on the painter, and the roll's "Empty part" text is drawn with it.
void PaintPartView(QPainter& painter, const CPartPaintState& state) {
    PaintCorners(painter, state);
    PaintRuler(painter, state);
    PaintKeyboard(painter, state);
    PaintRoll(painter, state);
    PaintLane(painter, state);
}

void PaintSongStrip(QPainter& painter, const CMmt8Document& document, const CMmt8Song& song,
                    const QRectF& area, uint32_t beatsPerBar) {
    painter.save();
    painter.setClipRect(area.toAlignedRect());
    painter.fillRect(area, kRollBackground);
    painter.setFont(SmallFont());
    uint32_t totalBeats = 0;
    // The remainder keeps a step's part number inside the document's parts. The drawing loop looks
    // parts up the same way, so its boxes add up to this total.
    for (const CMmt8Step& step : song.steps)
        totalBeats += document.parts[step.partNumber % kPartCount].beatCount;
    // At least 1, as the title divides by it. With 4 beats to the bar, 18 beats read as 4 bars 2
    // beats.
    const uint32_t barBeats = std::max(beatsPerBar, 1u);
    const QString title = QString::fromStdString(
        Format("%s \u00b7 %zu %s \u00b7 %u %s %u %s", song.name.c_str(), song.steps.size(),
               song.steps.size() == 1 ? "step" : "steps", totalBeats / barBeats,
               totalBeats / barBeats == 1 ? "bar" : "bars", totalBeats % barBeats,
               totalBeats % barBeats == 1 ? "beat" : "beats"));
    painter.setPen(kText);
    const QRectF titleRect(area.left() + 4, area.top(), area.width() - 8, 20);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    const QRectF strip(area.left() + 4, area.top() + 22, area.width() - 8, area.height() - 26);
    // Without beats there is nothing to divide the width by, and the title stands alone.
    if (totalBeats == 0 || strip.width() <= 0 || strip.height() <= 0) {
        painter.restore();
        return;
    }
    // Boxes are as wide as their parts are long: 400 pixels for 16 beats give 25 a beat, so a part
    // of 4 beats takes 100.
    const double perBeat = strip.width() / totalBeats;
    struct Miniature {
        uint8_t part, mask;
        QImage image;
    };
    const int scale = GetPixelScale(painter);
    std::vector<Miniature> miniatures;
    double x = strip.left();
    for (size_t s = 0; s < song.steps.size(); ++s) {
        const CMmt8Step& step = song.steps[s];
        const CMmt8Part& part = document.parts[step.partNumber % kPartCount];
        const double w = part.beatCount * perBeat;
        const QRectF box(x, strip.top(), w, strip.height());
        x += w;
        if (w <= 0)
            continue;
        painter.fillRect(box, s % 2 ? QColor(0xEE, 0xEE, 0xEA) : Qt::white);
        painter.setPen(kBarLine);
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        // The miniature: each played track's notes, pitches spread over the box's height. A
        // song plays the same part many times: each miniature is drawn once a frame.
        const QRectF notes = box.adjusted(2, 30, -2, -2);
        if (notes.width() >= 1 && notes.height() >= 1) {
            // The image starts on a whole pixel and reaches to the next whole one on the right and
            // below: from 10.3 to 50.2 it starts at 10 and is 41 wide.
            const QPoint at(static_cast<int>(std::floor(notes.left())),
                            static_cast<int>(std::floor(notes.top())));
            const QSize size(static_cast<int>(std::ceil(notes.right())) - at.x(),
                             static_cast<int>(std::ceil(notes.bottom())) - at.y());
            // Rounding can make two boxes of the same part differ by a pixel, so the size counts
            // as well as part and mask. image.size() is in the device's pixels, hence the size
            // times scale.
            const auto same = std::find_if(miniatures.begin(), miniatures.end(), [&](auto& m) {
                return m.part == step.partNumber && m.mask == step.trackMask &&
                       m.image.size() == size * scale;
            });
            if (same == miniatures.end()) {
                miniatures.push_back({step.partNumber, step.trackMask,
                                      GetMiniature(part, step.trackMask, notes.width(),
                                                   notes.height(), size, scale)});
                painter.drawImage(at, miniatures.back().image);
            } else {
                painter.drawImage(at, same->image);
            }
        }
        // Narrow boxes go without text. The name takes the first line and the step's tracks the
        // second, both inside the 30 pixels kept free above the miniature.
        if (w > 24) {
            painter.setPen(kText);
            painter.drawText(box.adjusted(3, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(
                                 Format("%02u %s", unsigned{step.partNumber}, part.name.c_str())));
            painter.setPen(kBeatLine.darker(150));
            painter.drawText(box.adjusted(3, 15, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(song.GetStepMaskText(s)));
        }
    }
    painter.restore();
}

CPartViewGeometry GetPictureGeometry(const CMmt8Part& part, double width) {
    // Start values beyond the pitch range on either side, so the first note replaces both and high
    // stays at -1 when the part has no notes.
    int low = 128;
    int high = -1;
    for (const CMmt8Track& track : part.tracks) {
        for (const CMmt8Event& e : track.events) {
            if (e.GetType() == kNoteEvent) {
                low = std::min(low, e.GetNote() & 0x7F);
                high = std::max(high, e.GetNote() & 0x7F);
            }
        }
    }
    // Four rows more than the notes span, within 24..128: pitches 48 to 71 take 24 + 4 = 28 rows.
    // Without notes the sum is -124 and becomes 24.
    const int rows = std::clamp(high - low + 1 + 4, 24, 128);
    CPartViewGeometry geometry;
    geometry.SetViewSize(width, CPartViewGeometry::kRulerHeight +
                                    rows * CPartViewGeometry::kRowHeight +
                                    CPartViewGeometry::kLaneHeight);
    // Fitted once the view has its size, and before the scale is read and changed below.
    geometry.FitPart(part);
    // Room after the part's end, so that its mark shows; an empty part shows a bar.
    const double beats = part.IsEmpty() && high < 0 ? geometry.grid.beatsPerBar : 1.04;
    // Dividing by 1.04 narrows the beats, so a part that filled 1040 pixels takes 1000. An empty
    // part without notes is divided by the beats of a bar instead; one that still holds notes
    // takes the 1.04.
    geometry.SetPixelsPerBeat(geometry.PixelsPerBeat() / beats, geometry.Roll().left);
    return geometry;
}
