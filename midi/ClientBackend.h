#pragma once

// The skeleton of a backend reached through one client of a MIDI system (the ALSA sequencer,
// a JACK server) with one input and one output port of its own: at most one connection each
// way, the input fed by a reading thread, the output sent by its connection's thread. A
// backend fills in how its system is reached, listed, connected and carried.

#include "midi/PortConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class CClientBackend : public IMidiBackend {
public:
    std::vector<std::string> ListPorts(MidiDirection direction) final;
    MidiResult Open(MidiDirection direction, const std::string& name, MidiCallback callback,
                    IMidiConnection*& handle) final;
    MidiResult Close(IMidiConnection* handle) final;
    MidiResult GetUnavailableReason(const std::string& name) final;
    MidiResult GetListFailure() final { return listFailure.load(); }

protected:
    explicit CClientBackend(std::string aPrefix) : prefix(std::move(aPrefix)) {}
    // A backend's destructor calls it first: no thread of ours runs after it.
    void EndConnections();

    // Under lock: reaches the system, else the code of the reason.
    virtual MidiResult Reach() = 0;
    // Under lock, with the system reached: the names of its ports, with the prefix.
    virtual std::vector<std::string> Names(MidiDirection direction) = 0;
    // Under lock, with the system reached: MidiResult::BadPort when no port has the name.
    virtual bool Has(MidiDirection direction, const std::string& name) = 0;
    virtual MidiResult Connect(MidiDirection direction, const std::string& name) = 0;
    virtual void Disconnect(MidiDirection direction) = 0;
    // Under lock, around the input's reading thread.
    virtual void InputOpening() {}
    virtual void InputClosing() {}
    // Under lock, once the output's connection has closed.
    virtual void OutputClosed() {}
    // The reading thread: hands what arrives to input until ReaderStopping(); WakeReader makes
    // a wait in it return.
    virtual void ReadLoop(CInputConnection& input) = 0;
    virtual void WakeReader() = 0;
    bool ReaderStopping() const { return readerStop.load(); }
    bool HasConnections() const { return input != nullptr || output != nullptr; } // under lock
    // The output's thread sends one buffer: Ok when every byte went out, else the reason.
    virtual MidiResult Transmit(std::span<const uint8_t> bytes,
                                const std::function<bool()>& aborted) = 0;
    virtual void InterruptTransmit() {}
    // Why the open connections no longer work; Ok while they do.
    virtual MidiResult Failure() { return MidiResult::Ok; }
    // The output's messages at exact moments, where the system can time them.
    virtual ITimedOutput* TimedOutput() { return nullptr; }

    std::mutex lock; // guards the system's handle and the connections

private:
    class CInput;
    class COutput;

    const std::string prefix;
    std::shared_ptr<CInputConnection> input;
    std::shared_ptr<COutputConnection> output;
    std::thread reader;
    std::atomic<bool> readerStop{false};
    std::atomic<MidiResult> listFailure{MidiResult::Ok};
};
