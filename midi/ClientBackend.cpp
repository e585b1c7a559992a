#include "midi/ClientBackend.h"

class CClientBackend::CInput : public CInputConnection {
public:
    CInput(CClientBackend& owner, MidiCallback callback)
        : CInputConnection(owner, std::move(callback)), owner(owner) {}
    uint32_t GetFailure() override { return owner.Failure(); }

private:
    CClientBackend& owner;
};

class CClientBackend::COutput : public COutputConnection {
public:
    COutput(CClientBackend& owner, MidiCallback callback)
        : COutputConnection(owner, std::move(callback)), owner(owner) {}
    ~COutput() override { End(); }
    uint32_t GetFailure() override { return owner.Failure(); }

protected:
    uint32_t Transmit(std::span<const uint8_t> bytes,
                      const std::function<bool()>& aborted) override {
        return owner.Transmit(bytes, aborted);
    }
    void Interrupt() override { owner.InterruptTransmit(); }

private:
    CClientBackend& owner;
};

void CClientBackend::EndConnections() {
    readerStop = true;
    WakeReader();
    if (reader.joinable())
        reader.join();
    output.reset();
    input.reset();
}

std::vector<std::string> CClientBackend::ListPorts(MidiDirection direction) {
    std::lock_guard guard(lock);
    listFailure = Reach();
    if (listFailure != kMidiOk)
        return {};
    return Names(direction);
}

uint32_t CClientBackend::Open(MidiDirection direction, const std::string& name,
                              MidiCallback callback, IMidiConnection*& handle) {
    std::lock_guard guard(lock);
    if (const uint32_t reason = Reach(); reason != kMidiOk)
        return reason;
    if (!name.starts_with(prefix) || !Has(direction, name))
        return kMidiBadPort;
    if (direction == MidiDirection::Input) {
        if (input != nullptr)
            return kMidiAllocated;
        if (const uint32_t result = Connect(direction, name); result != kMidiOk)
            return result;
        auto opened = std::make_shared<CInput>(*this, std::move(callback));
        InputOpening();
        readerStop = false;
        if (const uint32_t started = StartMidiThread(reader, [this, opened] { ReadLoop(*opened); });
            started != kMidiOk) {
            InputClosing();
            Disconnect(direction);
            return started;
        }
        input = opened;
        handle = input.get();
        input->NotifyOpen();
    } else {
        if (output != nullptr)
            return kMidiAllocated;
        if (const uint32_t result = Connect(direction, name); result != kMidiOk)
            return result;
        auto opened = std::make_shared<COutput>(*this, std::move(callback));
        if (const uint32_t started = opened->Begin(); started != kMidiOk) {
            Disconnect(direction);
            return started;
        }
        output = opened;
        handle = output.get();
    }
    return kMidiOk;
}

uint32_t CClientBackend::Close(IMidiConnection* handle) {
    std::unique_lock guard(lock);
    if (input != nullptr && handle == input.get()) {
        const uint32_t result = input->Close();
        if (result != kMidiOk)
            return result;
        InputClosing();
        readerStop = true;
        WakeReader();
        guard.unlock();
        reader.join();
        guard.lock();
        Disconnect(MidiDirection::Input);
        input.reset();
        return kMidiOk;
    }
    if (output != nullptr && handle == output.get()) {
        std::shared_ptr<COutputConnection> closing = output;
        guard.unlock();
        const uint32_t result = closing->Close();
        guard.lock();
        if (result != kMidiOk)
            return result;
        OutputClosed();
        Disconnect(MidiDirection::Output);
        output.reset();
        return kMidiOk;
    }
    return kMidiInvalidHandle;
}

uint32_t CClientBackend::GetUnavailableReason(const std::string& name) {
    if (!name.starts_with(prefix))
        return kMidiOk;
    std::lock_guard guard(lock);
    return Reach();
}
