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
    uint32_t Open(MidiDirection direction, const std::string& name, MidiCallback callback,
                  IMidiConnection*& handle) final;
    uint32_t Close(IMidiConnection* handle) final;
    uint32_t GetUnavailableReason(const std::string& name) final;
    uint32_t GetListFailure() final { return listFailure.load(); }

protected:
    explicit CClientBackend(std::string prefix) : prefix(std::move(prefix)) {}
    // A backend's destructor calls it first: no thread of ours runs after it.
    void EndConnections();

    // Under lock: reaches the system, else the code of the reason.
    virtual uint32_t Reach() = 0;
    // Under lock, with the system reached: the names of its ports, with the prefix.
    virtual std::vector<std::string> Names(MidiDirection direction) = 0;
    // Under lock, with the system reached: kMidiBadPort when no port has the name.
    virtual bool Has(MidiDirection direction, const std::string& name) = 0;
    virtual uint32_t Connect(MidiDirection direction, const std::string& name) = 0;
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
    // The output's thread sends one buffer: 0 when every byte went out, else the reason.
    virtual uint32_t Transmit(std::span<const uint8_t> bytes,
                              const std::function<bool()>& aborted) = 0;
    virtual void InterruptTransmit() {}
    // Why the open connections no longer work; 0 while they do.
    virtual uint32_t Failure() { return kMidiOk; }

    std::mutex lock; // guards the system's handle and the connections

private:
    class CInput;
    class COutput;

    const std::string prefix;
    std::shared_ptr<CInputConnection> input;
    std::shared_ptr<COutputConnection> output;
    std::thread reader;
    std::atomic<bool> readerStop{false};
    std::atomic<uint32_t> listFailure{kMidiOk};
};
