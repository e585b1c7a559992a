#pragma once

#include "ui/partview/PartViewTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Grid steps as note values: a beat is a quarter note of 96 ticks.
enum class GridStep : uint8_t {
    Quarter,
    Eighth,
    Sixteenth,
    ThirtySecond,
    QuarterTriplet,
    EighthTriplet,
    SixteenthTriplet,
    ThirtySecondTriplet,
};
constexpr int kGridStepCount = 8;
uint32_t GetGridTicks(GridStep step);
// "1/4", "1/8", ..., "1/4 triplets", ...
const char* GetGridName(GridStep step);

// The last time an event can have.
constexpr uint32_t kLastTick = 0xFFFF;

// Bars and the grid: bars of 1..16 beats, grid points counted from each bar's start.
struct CGrid {
    uint32_t beatsPerBar = 4;
    GridStep step = GridStep::Sixteenth;

    uint32_t BarTicks() const { return beatsPerBar * kTicksPerBeat; }
    uint32_t StepTicks() const { return GetGridTicks(step); }
    // The nearest grid point (a bar's start counts as one), at most kLastTick; free keeps the
    // tick as it is.
    uint32_t Snap(uint32_t tick, bool free = false) const;
    // The grid point at or before the tick.
    uint32_t SnapDown(uint32_t tick, bool free = false) const;
    // "bar 5, beat 2, tick 48", counted from 1 (ticks from 0).
    std::string TimeText(uint32_t tick) const;
};

// "1 beat 12 ticks", "2 beats", "12 ticks", "1 tick".
std::string GetLengthText(uint32_t ticks);
// The status line of a note: "Track 2 · C#3 · bar 5, beat 2, tick 48 · 1 beat 12 ticks ·
// velocity 100 · channel 3", with the event's own channel.
std::string GetNoteStatusText(uint32_t track, const CMmt8Event& note, const CGrid& grid);
// The status line with no note to tell: where a double-click draws, "Drawing on track 1";
// empty for no track.
std::string GetDrawTrackText(uint32_t track);

// A line of the roll or a mark of the ruler: bar starts, beats and grid steps, with a label
// where the ruler has room for one.
struct CRulerMark {
    enum Kind : uint8_t { Bar, Beat, Step };
    Kind kind = Bar;
    uint32_t tick = 0;
    double x = 0;
    std::string label; // empty where no label fits

    bool operator==(const CRulerMark&) const = default;
};

// A row of the keyboard: its pitch, its top, whether its key is black, and the note's name on
// the C keys, as the track dump names notes (60 is C3).
struct CKeyRow {
    uint8_t pitch = 0;
    double top = 0;
    bool black = false;
    std::string label;

    bool operator==(const CKeyRow&) const = default;
};

// Time to x and pitch to y at a zoom and a scroll; where the strips lie in the view.
class CPartViewGeometry {
public:
    static constexpr double kKeyboardWidth = 48;
    static constexpr double kRulerHeight = 24;
    static constexpr double kLaneHeight = 64;
    static constexpr double kRowHeight = 10;
    static constexpr double kDefaultPixelsPerBeat = 48;
    static constexpr double kMinPixelsPerBeat = 0.5;  // a whole 682-beat part in 341 pixels
    static constexpr double kMaxPixelsPerBeat = 1536; // 16 pixels a tick
    static constexpr double kZoomStep = 1.25;
    // How near a note's right end a press resizes the note instead of moving it.
    static constexpr double kEdgeWidth = 4;
    // Lines closer than this are left out; labels need this much room.
    static constexpr double kMinLineSpacing = 4;
    static constexpr double kMinLabelSpacing = 40;

    CGrid grid;

    void SetViewSize(double width, double height);
    double Width() const { return width; }
    double Height() const { return height; }
    CViewRect Keyboard() const;
    CViewRect Ruler() const;
    CViewRect Roll() const;
    CViewRect Lane() const;

    double PixelsPerBeat() const { return pixelsPerBeat; }
    double PixelsPerTick() const { return pixelsPerBeat / kTicksPerBeat; }
    // Sets the zoom within its limits, keeping the time under anchorX where it is.
    void SetPixelsPerBeat(double value, double anchorX);
    // Zooms by steps: Ctrl+wheel notches (a touchpad gives parts of one), Ctrl++ as 1, Ctrl+- as
    // -1.
    void Zoom(double steps, double anchorX);
    bool CanZoomIn() const { return pixelsPerBeat < kMaxPixelsPerBeat; }
    bool CanZoomOut() const { return pixelsPerBeat > kMinPixelsPerBeat; }

    // The time at the roll's left edge and how far the rows are scrolled down, in pixels.
    double ScrollTick() const { return scrollTick; }
    double ScrollY() const { return scrollY; }
    void SetScrollTick(double tick);
    void SetScrollY(double y);
    // Wheel and Shift+wheel.
    void ScrollBy(double dx, double dy);

    double XOfTick(double tick) const;
    double TickAtX(double x) const;
    // The tick under x, within 0..kLastTick.
    uint32_t TimeAtX(double x) const;
    // The top of the pitch's row; pitch 127 is the top row.
    double YOfPitch(int pitch) const;
    // The pitch of the row under y, within 0..127.
    uint8_t PitchAtY(double y) const;
    double YOfVelocity(int velocity) const;
    uint8_t VelocityAtY(double y) const;

    // The ticks the roll shows, first and last.
    uint32_t FirstVisibleTick() const;
    uint32_t LastVisibleTick() const;

    CViewRect NoteRect(const CMmt8Event& note) const;
    double PartEndX(const CMmt8Part& part) const { return XOfTick(part.beatCount * kTicksPerBeat); }
    // The rows the keyboard shows, from the top.
    std::vector<CKeyRow> GetKeyRows() const;
    // The bars, beats and grid steps the roll shows, in time order.
    std::vector<CRulerMark> GetRulerMarks() const;

    // Shows the part whole: its beats or its notes, whichever reach further, across the roll,
    // and its notes' pitches in the middle of the rows.
    void FitPart(const CMmt8Part& part);

private:
    void ClampScroll();

    double width = 800;
    double height = 600;
    double pixelsPerBeat = kDefaultPixelsPerBeat;
    double scrollTick = 0;
    double scrollY = (127 - 84) * kRowHeight; // C5 at the top at first
};
