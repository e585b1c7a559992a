/*
 * Starts and stops playing on the MIDI output and tells listeners where it stands. Play opens the
 * output and starts the player; a timer then calls Poll about once per screen frame, which reports
 * the position until the player has stopped and then calls Finish. Finish gives the output back
 * and emits Ended.
 */
#include "ui/qt/TransportControl.h"

#include "midi/MidiOutDevice.h"
#include "midi/Player.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// How long letting go of the output waits for the player's note-offs to go out.
constexpr int kReleaseWaitMs = 100;

int ScreenFrameMs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    // 60 Hz gives 16.67, rounded to 17 ms; the lower bound keeps a very high rate from giving 0.
    return std::max(1, static_cast<int>(std::lround(1000.0 / rate)));
}

} // namespace

CTransportControl::CTransportControl(CMidiOutDevice& device, QObject* parent)
    : QObject(parent), out(device), timer(new QTimer(this)) {
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &CTransportControl::Poll);
}

CTransportControl::~CTransportControl() {
    Release();
}

std::string CTransportControl::Play(CPerformance performance, uint64_t startTick, bool loop,
                                    bool isPreview) {
    if (isPreview && IsPlaying())
        return {};
    if (!out.BeginPlaying())
        return out.GetLastErrorText();
    ITimedOutput* output = out.GetTimedOutput();
    // The player is bound to one output, so another output needs a new player, and the old one
    // goes first.
    if (player == nullptr || output != timed) {
        player.reset();
        player = std::make_unique<CPlayer>(*output);
        timed = output;
    }
    if (const MidiResult result = player->Play(std::move(performance), startTick, loop);
        result != MidiResult::Ok) {
        // An earlier performance may still be active and need the output; Poll ends it later.
        if (!active)
            out.EndPlaying();
        return CMidiDevice::GetErrorText(result);
    }
    active = true;
    preview = isPreview;
    timer->start(ScreenFrameMs());
    emit PositionChanged(startTick);
    return {};
}

// Finish is not called here: the next Poll that sees the player has stopped calls it, so Ended
// comes later.
void CTransportControl::Stop() {
    if (player != nullptr)
        player->Stop();
}

void CTransportControl::Release() {
    if (player == nullptr)
        return;
    player->Stop();
    // The note-offs go out on the output's own thread, a period or so later.
    const QDeadlineTimer deadline(kReleaseWaitMs);
    while (player->IsPlaying() && !deadline.hasExpired())
        QThread::msleep(1);
    player.reset();
    timed = nullptr;
    if (active)
        Finish();
}

void CTransportControl::SetTempo(uint32_t tempo) {
    if (player != nullptr && IsPlaying())
        player->SetTempo(tempo);
}

uint64_t CTransportControl::GetPosition() const {
    return player != nullptr ? player->GetPosition() : 0;
}

void CTransportControl::Poll() {
    if (!active)
        return;
    if (player == nullptr || !player->IsPlaying()) {
        Finish();
        return;
    }
    emit PositionChanged(player->GetPosition());
}

void CTransportControl::Finish() {
    active = false;
    preview = false;
    timer->stop();
    out.EndPlaying();
    // Last, with active already cleared, so that a listener may call Play from it.
    emit Ended();
}
