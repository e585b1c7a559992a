#pragma once

#include "ui/partview/PartEdits.h"
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewIndex.h"
#include "ui/partview/PartViewTypes.h"

#include <QColor>
#include <QRectF>

#include <cstdint>

class QPainter;

// What the event lane below the roll shows.
struct CLaneChoice {
    enum Kind : uint8_t { Velocity, Controller, PitchBend, Aftertouch, Program };
    Kind kind = Velocity;
    uint8_t controller = 1; // for Controller

    bool operator==(const CLaneChoice&) const = default;
};

// The colour of a track's notes: the Okabe-Ito palette, which stays apart for colour-blind eyes.
QColor GetTrackColour(uint32_t track);

// What the strips draw from. The preview is the edit a drag would make, drawn over the notes.
struct CPartPaintState {
    const CMmt8Part& part;
    const CPartViewIndex& index;
    const CPartViewGeometry& geometry;
    const CNoteSelection* selection = nullptr;
    CTrackMasks masks;
    CLaneChoice lane;
    const CPartEdit* preview = nullptr;
    const CViewRect* band = nullptr;
};

// Each strip paints in the view's own pixels within its rectangle of the geometry; the widgets
// translate the painter by their place, the picture paints them all at once.
void PaintKeyboard(QPainter& painter, const CPartPaintState& state);
void PaintRuler(QPainter& painter, const CPartPaintState& state);
void PaintRoll(QPainter& painter, const CPartPaintState& state);
void PaintLane(QPainter& painter, const CPartPaintState& state);
// The corners beside the ruler and the lane, with the lane's name.
void PaintCorners(QPainter& painter, const CPartPaintState& state);
void PaintPartView(QPainter& painter, const CPartPaintState& state);

// A song's steps end to end, each as wide as its part's beats, named, with the tracks it plays
// and a miniature of their notes; the song's length above them.
void PaintSongStrip(QPainter& painter, const CMmt8Document& document, const CMmt8Song& song,
                    const QRectF& area, uint32_t beatsPerBar);

// The geometry of a part's picture: the whole part across the width, as tall as the rows of its
// notes need (two octaves at least).
CPartViewGeometry GetPictureGeometry(const CMmt8Part& part, double width);
// The height of a song's picture.
constexpr double kSongStripHeight = 160;
