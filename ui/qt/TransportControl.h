#pragma once

#include "perform/Performance.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class CMidiOutDevice;
class CPlayer;
class ITimedOutput;
class QTimer;

// The window's player on the output device: it starts and stops it, keeps the device from
// sending a dump meanwhile, and reads its position at the screen's rate while it plays.
class CTransportControl : public QObject {
    Q_OBJECT
public:
    explicit CTransportControl(CMidiOutDevice& out, QObject* parent = nullptr);
    ~CTransportControl() override;

    // Plays from the tick; empty when it started, else why not, ready to show. A preview (a
    // note heard alone) never replaces playing.
    std::string Play(CPerformance performance, uint64_t startTick, bool loop, bool preview = false);
    void Stop();
    // Stops and lets go of the output; before the device closes.
    void Release();
    // Playing what Play started, a preview aside.
    bool IsPlaying() const { return active && !preview; }
    bool IsSounding() const { return active; }
    // What plays now goes on at the tempo.
    void SetTempo(uint32_t tempo);
    uint64_t GetPosition() const;
    // Reads the player's state: the timer's tick, and the tests' after moving the clock.
    void Poll();

signals:
    void PositionChanged(uint64_t tick);
    // Playing stopped or ran out; the device is free for a dump again.
    void Ended();

private:
    void Finish();

    CMidiOutDevice& out;
    std::unique_ptr<CPlayer> player;
    ITimedOutput* timed = nullptr; // the output the player was made for
    QTimer* timer = nullptr;
    bool active = false;
    bool preview = false;
};
