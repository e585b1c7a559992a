/*
 * Converts between musical time, pitch and velocity and the pixels of the part view, snaps ticks
 * to the grid and words positions and lengths for display. The strips are computed from the view
 * size on demand: the roll takes its rows from the keyboard strip and the lane hangs below the
 * roll. The mappings share one zoom and two scroll offsets, so marks, key rows and note rectangles
 * agree as long as they are fetched after the last change. Methods that change size, zoom or
 * scroll finish in ClampScroll, which keeps the view inside the range of ticks and pitches.
 */
#include "ui/partview/PartViewGeometry.h"

#include "model/MidiNames.h"
#include "streams/Format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kContentHeight = 128 * CPartViewGeometry::kRowHeight;

std::string Count(uint32_t n, const char* one, const char* many) {
    return Format("%u %s", n, n == 1 ? one : many);
}

} // namespace

uint32_t GetGridTicks(GridStep step) {
    // In the order of GridStep, as are the names below. A triplet step is two thirds of the plain
    // one, so 96 becomes 64. The modulo keeps an out-of-range enum value inside the table.
    static constexpr uint32_t kTicks[kGridStepCount] = {96, 48, 24, 12, 64, 32, 16, 8};
    return kTicks[static_cast<size_t>(step) % kGridStepCount];
}

const char* GetGridName(GridStep step) {
    static constexpr const char* kNames[kGridStepCount] = {
        "1/4",          "1/8",          "1/16",          "1/32",
        "1/4 triplets", "1/8 triplets", "1/16 triplets", "1/32 triplets"};
    return kNames[static_cast<size_t>(step) % kGridStepCount];
}

// Grid

uint32_t CGrid::SnapDown(uint32_t tick, bool free) const {
    tick = std::min(tick, kLastTick);
    if (free)
        return tick;
    // Steps are counted from the bar's start because they need not divide the bar. With 5 beats
    // (480 ticks) and steps of 64, tick 500 lies in the bar at 480 and snaps down to 480, not to
    // 448. BarTicks must not be 0 here.
    const uint32_t bar = tick / BarTicks() * BarTicks();
    return bar + (tick - bar) / StepTicks() * StepTicks();
}

uint32_t CGrid::Snap(uint32_t tick, bool free) const {
    tick = std::min(tick, kLastTick);
    if (free)
        return tick;
    const uint32_t down = SnapDown(tick);
    const uint32_t bar = tick / BarTicks() * BarTicks();
    // The next point: a step on, but no further than the next bar, where the steps start again.
    const uint32_t up = std::min(down + StepTicks(), bar + BarTicks());
    // A tick midway goes up. In a 480-tick bar with steps of 64, tick 470 has 448 below and 480
    // above, and goes to 480. Near the end of the range the upper point may lie past kLastTick, so
    // the lower one is taken.
    if (up > kLastTick || tick - down < up - tick)
        return down;
    return up;
}

std::string CGrid::TimeText(uint32_t tick) const {
    // With 4 beats to the bar, tick 1680 is 4 bars of 384 and 144 over, which reads as bar 5, beat
    // 2, tick 48.
    const uint32_t inBar = tick % BarTicks();
    return Format("bar %u, beat %u, tick %u", tick / BarTicks() + 1, inBar / kTicksPerBeat + 1,
                  inBar % kTicksPerBeat);
}

std::string GetLengthText(uint32_t ticks) {
    const uint32_t beats = ticks / kTicksPerBeat;
    const uint32_t rest = ticks % kTicksPerBeat;
    // A length of 0 also ends here and gives "0 ticks", so the text is never empty.
    if (beats == 0)
        return Count(rest, "tick", "ticks");
    if (rest == 0)
        return Count(beats, "beat", "beats");
    return Count(beats, "beat", "beats") + " " + Count(rest, "tick", "ticks");
}

std::string GetDrawTrackText(uint32_t track) {
    return track < kTrackCount ? Format("Drawing on track %u", track + 1) : std::string();
}

std::string GetNoteStatusText(uint32_t track, const CMmt8Event& note, const CGrid& grid) {
    // The strings behind c_str() are temporaries that live until the whole expression ends, so
    // they outlast the call to Format. Tracks and channels are stored from 0 and shown from 1.
    return Format("Track %u \u00b7 %s \u00b7 %s \u00b7 %s \u00b7 velocity %u \u00b7 channel %u",
                  track + 1, NoteName(note.GetNote()), grid.TimeText(note.time).c_str(),
                  GetLengthText(note.GetDuration()).c_str(), unsigned{note.GetVelocity()},
                  (note.GetChannel() & 0x0Fu) + 1);
}

// Layout

void CPartViewGeometry::SetViewSize(double newWidth, double newHeight) {
    width = std::max(newWidth, 0.0);
    height = std::max(newHeight, 0.0);
    ClampScroll();
}

CViewRect CPartViewGeometry::Keyboard() const {
    return {0, kRulerHeight, std::min(kKeyboardWidth, width),
            std::max(height - kRulerHeight - kLaneHeight, 0.0)};
}

CViewRect CPartViewGeometry::Ruler() const {
    return {kKeyboardWidth, 0, std::max(width - kKeyboardWidth, 0.0), kRulerHeight};
}

CViewRect CPartViewGeometry::Roll() const {
    const CViewRect keys = Keyboard();
    return {kKeyboardWidth, keys.top, std::max(width - kKeyboardWidth, 0.0), keys.height};
}

CViewRect CPartViewGeometry::Lane() const {
    const CViewRect roll = Roll();
    // A view 600 pixels high gives the roll 512 and the lane its full 64. Below 88 pixels the roll
    // has no height and the lane gets only what is left under the ruler.
    return {roll.left, roll.Bottom(), roll.width, std::min(kLaneHeight, height - roll.Bottom())};
}

// Zoom and scroll

void CPartViewGeometry::SetPixelsPerBeat(double value, double anchorX) {
    // Must be read before the zoom changes. The new scroll is then solved so that TickAtX(anchorX)
    // gives this tick again: going from 48 to 96 pixels a beat at x 144, unscrolled, the anchor is
    // tick 192 and the scroll becomes 96. Clamping may still move the anchor at either end of the
    // range.
    const double anchorTick = TickAtX(anchorX);
    pixelsPerBeat = std::clamp(value, kMinPixelsPerBeat, kMaxPixelsPerBeat);
    scrollTick = anchorTick - (anchorX - kKeyboardWidth) / PixelsPerTick();
    ClampScroll();
}

void CPartViewGeometry::Zoom(double steps, double anchorX) {
    // Steps multiply, so fractions of a step add up properly: two steps make 1.5625 times, and one
    // step back makes 0.8.
    SetPixelsPerBeat(pixelsPerBeat * std::pow(kZoomStep, steps), anchorX);
}

void CPartViewGeometry::SetScrollTick(double tick) {
    scrollTick = tick;
    ClampScroll();
}

void CPartViewGeometry::SetScrollY(double y) {
    scrollY = y;
    ClampScroll();
}

void CPartViewGeometry::ScrollBy(double dx, double dy) {
    scrollTick += dx / PixelsPerTick();
    scrollY += dy;
    ClampScroll();
}

void CPartViewGeometry::ClampScroll() {
    // The roll may show up to the last tick an event can have, and no further.
    const double lastLeft = kLastTick + 1 - Roll().width / PixelsPerTick();
    // When the whole range fits in the roll, lastLeft is negative. Raising it to 0 keeps the upper
    // bound from falling below the lower, which std::clamp requires; the rows get the same
    // treatment.
    scrollTick = std::clamp(scrollTick, 0.0, std::max(lastLeft, 0.0));
    scrollY = std::clamp(scrollY, 0.0, std::max(kContentHeight - Roll().height, 0.0));
}

// Mapping

double CPartViewGeometry::XOfTick(double tick) const {
    return kKeyboardWidth + (tick - scrollTick) * PixelsPerTick();
}

double CPartViewGeometry::TickAtX(double x) const {
    return scrollTick + (x - kKeyboardWidth) / PixelsPerTick();
}

uint32_t CPartViewGeometry::TimeAtX(double x) const {
    // Clamped while still a double, since converting a negative or too large value to uint32_t is
    // undefined.
    return static_cast<uint32_t>(std::clamp(std::floor(TickAtX(x)), 0.0, double{kLastTick}));
}

double CPartViewGeometry::YOfPitch(int pitch) const {
    return kRulerHeight + (127 - pitch) * kRowHeight - scrollY;
}

uint8_t CPartViewGeometry::PitchAtY(double y) const {
    // Inverts YOfPitch: with scrollY 430, pitch 60 has its top at y 264, and that y gives row 67,
    // so 60 again. Points above or below the rows give 127 or 0.
    const double row = std::floor((y - kRulerHeight + scrollY) / kRowHeight);
    return static_cast<uint8_t>(127 - std::clamp(row, 0.0, 127.0));
}

double CPartViewGeometry::YOfVelocity(int velocity) const {
    const CViewRect lane = Lane();
    // The lane is split into 128 parts, so in 64 pixels velocity 100 stands 50 pixels high and 127
    // stays just under the top.
    return lane.Bottom() - velocity * lane.height / 128;
}

uint8_t CPartViewGeometry::VelocityAtY(double y) const {
    const CViewRect lane = Lane();
    if (lane.height <= 0)
        return 1;
    // The result is never 0, because a MIDI note-on with velocity 0 means note off.
    return static_cast<uint8_t>(
        std::clamp(std::lround((lane.Bottom() - y) * 128 / lane.height), 1L, 127L));
}

uint32_t CPartViewGeometry::FirstVisibleTick() const {
    return TimeAtX(Roll().left);
}

uint32_t CPartViewGeometry::LastVisibleTick() const {
    return TimeAtX(Roll().Right());
}

CViewRect CPartViewGeometry::NoteRect(const CMmt8Event& note) const {
    // HitTestNote and GetNotesInBand look back 2 pixels to find notes widened here, so a larger
    // minimum width needs a larger margin there.
    const double left = XOfTick(note.time);
    // Even the shortest note stays wide enough to be seen and grabbed.
    const double w = std::max(note.GetDuration() * PixelsPerTick(), 2.0);
    return {left, YOfPitch(note.GetNote() & 0x7F), w, kRowHeight};
}

std::vector<CKeyRow> CPartViewGeometry::GetKeyRows() const {
    std::vector<CKeyRow> rows;
    const CViewRect keys = Keyboard();
    if (keys.height <= 0)
        return rows;
    // The first row may be cut by the top edge, so its y can lie above the strip. The pitch is a
    // signed int so that it can step below 0 and end the loop.
    for (int pitch = PitchAtY(keys.top); pitch >= 0 && YOfPitch(pitch) < keys.Bottom(); --pitch) {
        const int inOctave = pitch % 12;
        const bool black =
            inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
        rows.push_back({static_cast<uint8_t>(pitch), YOfPitch(pitch), black,
                        inOctave == 0 ? NoteName(static_cast<uint8_t>(pitch)) : ""});
    }
    return rows;
}

std::vector<CRulerMark> CPartViewGeometry::GetRulerMarks() const {
    std::vector<CRulerMark> marks;
    const uint32_t first = FirstVisibleTick();
    const uint32_t last = LastVisibleTick();
    const uint32_t barTicks = grid.BarTicks();
    const double barPixels = barTicks * PixelsPerTick();
    // Bar labels every 1, 2, 4, ... bars, as room allows.
    uint32_t labelEvery = 1;
    // With 4-beat bars at 0.5 pixels a beat, a bar is 2 pixels wide and the labels end up 32 bars
    // apart.
    while (labelEvery * barPixels < kMinLabelSpacing && labelEvery < 1024)
        labelEvery *= 2;
    const bool beatLines = kTicksPerBeat * PixelsPerTick() >= kMinLineSpacing;
    const bool beatLabels = kTicksPerBeat * PixelsPerTick() >= kMinLabelSpacing;
    const uint32_t step = grid.StepTicks();
    const bool stepLines = step * PixelsPerTick() >= kMinLineSpacing;
    // Inside a bar: every point where a beat or a step may fall.
    const uint32_t stride = stepLines ? (beatLines ? std::gcd(step, kTicksPerBeat) : step)
                                      : (beatLines ? kTicksPerBeat : barTicks);

    // Starts at the bar that holds the first visible tick, since its beats may show even when its
    // start does not.
    for (uint32_t bar = first / barTicks; bar * barTicks <= last; ++bar) {
        const uint32_t start = bar * barTicks;
        // Bars too close for separate lines keep only those that carry a label.
        if (start >= first && (barPixels >= kMinLineSpacing || bar % labelEvery == 0)) {
            marks.push_back({CRulerMark::Bar, start, XOfTick(start),
                             bar % labelEvery == 0 ? Format("%u", bar + 1) : std::string()});
        }
        for (uint32_t inBar = stride; inBar < barTicks && start + inBar <= last; inBar += stride) {
            const uint32_t t = start + inBar;
            if (t < first)
                continue;
            // Beats are tested first, so a point that is both beat and step gets one mark, the
            // beat.
            if (beatLines && inBar % kTicksPerBeat == 0) {
                marks.push_back(
                    {CRulerMark::Beat, t, XOfTick(t),
                     beatLabels ? Format("%u.%u", bar + 1, inBar / kTicksPerBeat + 1) : ""});
            } else if (stepLines && inBar % step == 0) {
                marks.push_back({CRulerMark::Step, t, XOfTick(t), ""});
            }
        }
    }
    return marks;
}

void CPartViewGeometry::FitPart(const CMmt8Part& part) {
    uint32_t end = part.beatCount * kTicksPerBeat;
    // These starting values lie outside the pitch range, so high stays at -1 if the part has no
    // notes and the vertical scroll is then left as it was.
    int low = 128;
    int high = -1;
    for (const CMmt8Track& track : part.tracks) {
        for (const CMmt8Event& e : track.events) {
            if (e.GetType() != kNoteEvent) {
                end = std::max<uint32_t>(end, e.time + 1u);
                continue;
            }
            end = std::max<uint32_t>(end, e.time + std::max<uint32_t>(e.GetDuration(), 1));
            low = std::min(low, e.GetNote() & 0x7F);
            high = std::max(high, e.GetNote() & 0x7F);
        }
    }
    // At least one beat, which also keeps the division below from dividing by 0. A 16-beat part
    // (1536 ticks) in a 752-pixel roll gets 47 pixels a beat.
    end = std::clamp<uint32_t>(end, kTicksPerBeat, kLastTick + 1);
    const double rollWidth = Roll().width;
    if (rollWidth > 0) {
        pixelsPerBeat =
            std::clamp(rollWidth * kTicksPerBeat / end, kMinPixelsPerBeat, kMaxPixelsPerBeat);
    }
    scrollTick = 0;
    if (high >= 0) {
        // Adding scrollY cancels the current scroll in YOfPitch. For pitches 60 to 71 the middle
        // is 584 + 60 = 644, and a 512-pixel roll then scrolls to 644 - 24 - 256 = 364.
        const double middle = YOfPitch(high) + scrollY + ((high - low + 1) * kRowHeight) / 2;
        scrollY = middle - kRulerHeight - Roll().height / 2;
    }
    ClampScroll();
}
