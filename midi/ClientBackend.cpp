/*
 * Keeps at most one input and one output connection on top of a client that the derived backend
 * supplies. Open and Close hold the lock while they call the backend's hooks, giving it up only to
 * wait for a thread or a closing output. Input arrives through ReadLoop on the reader thread,
 * which ends once readerStop is set and WakeReader has been called; output bytes come back from
 * COutput to the backend's Transmit.
 */
#include "midi/ClientBackend.h"

class CClientBackend::CInput : public CInputConnection {
public:
    CInput(CClientBackend& aOwner, MidiCallback aCallback)
        : CInputConnection(aOwner, std::move(aCallback)), owner(aOwner) {}
    MidiResult GetFailure() override { return owner.Failure(); }

private:
    CClientBackend& owner;
};

class CClientBackend::COutput : public COutputConnection {
public:
    COutput(CClientBackend& aOwner, MidiCallback aCallback)
        : COutputConnection(aOwner, std::move(aCallback)), owner(aOwner) {}
    // End runs here and not in the base destructor because Transmit and Interrupt resolve to this
    // class only while the COutput part still exists.
    ~COutput() override { End(); }
    MidiResult GetFailure() override { return owner.Failure(); }
    ITimedOutput* GetTimedOutput() override { return owner.TimedOutput(); }

protected:
    MidiResult Transmit(std::span<const uint8_t> bytes,
                        const std::function<bool()>& aborted) override {
        return owner.Transmit(bytes, aborted);
    }
    void Interrupt() override { owner.InterruptTransmit(); }

private:
    CClientBackend& owner;
};

void CClientBackend::EndConnections() {
    // The flag goes up before the wake-up, so that a reader that wakes sees it and does not wait
    // again.
    readerStop = true;
    WakeReader();
    if (reader.joinable())
        reader.join();
    output.reset();
    input.reset();
}

std::vector<std::string> CClientBackend::ListPorts(MidiDirection direction) {
    std::lock_guard guard(lock);
    // Kept in an atomic so that GetListFailure can tell an unreachable system from one without
    // ports, without taking the lock.
    listFailure = Reach();
    if (listFailure != MidiResult::Ok)
        return {};
    return Names(direction);
}

MidiResult CClientBackend::Open(MidiDirection direction, const std::string& name,
                                MidiCallback callback, IMidiConnection*& handle) {
    std::lock_guard guard(lock);
    if (const MidiResult reason = Reach(); reason != MidiResult::Ok)
        return reason;
    if (!name.starts_with(prefix) || !Has(direction, name))
        return MidiResult::BadPort;
    if (direction == MidiDirection::Input) {
        if (input != nullptr)
            return MidiResult::Allocated;
        if (const MidiResult result = Connect(direction, name); result != MidiResult::Ok)
            return result;
        auto opened = std::make_shared<CInput>(*this, std::move(callback));
        InputOpening();
        // A previous Close leaves this true; a new ReadLoop would stop at once if it were not
        // cleared before the thread starts.
        readerStop = false;
        // The lambda holds its own shared pointer, so the connection lives as long as the thread
        // reads into it.
        if (const MidiResult started =
                StartMidiThread(reader, [this, opened] { ReadLoop(*opened); });
            started != MidiResult::Ok) {
            InputClosing();
            Disconnect(direction);
            return started;
        }
        input = opened;
        handle = input.get();
        // Comes last, so the open is reported only once input and handle are set.
        input->NotifyOpen();
    } else {
        if (output != nullptr)
            return MidiResult::Allocated;
        if (const MidiResult result = Connect(direction, name); result != MidiResult::Ok)
            return result;
        auto opened = std::make_shared<COutput>(*this, std::move(callback));
        if (const MidiResult started = opened->Begin(); started != MidiResult::Ok) {
            Disconnect(direction);
            return started;
        }
        output = opened;
        handle = output.get();
    }
    return MidiResult::Ok;
}

MidiResult CClientBackend::Close(IMidiConnection* handle) {
    std::unique_lock guard(lock);
    if (input != nullptr && handle == input.get()) {
        const MidiResult result = input->Close();
        if (result != MidiResult::Ok)
            return result;
        InputClosing();
        readerStop = true;
        WakeReader();
        // The join happens without the lock, so a reader that needs it on the way out cannot
        // deadlock with this call.
        guard.unlock();
        reader.join();
        guard.lock();
        Disconnect(MidiDirection::Input);
        input.reset();
        return MidiResult::Ok;
    }
    if (output != nullptr && handle == output.get()) {
        // This copy keeps the connection alive while the lock is released for its Close.
        std::shared_ptr<COutputConnection> closing = output;
        guard.unlock();
        const MidiResult result = closing->Close();
        guard.lock();
        if (result != MidiResult::Ok)
            return result;
        OutputClosed();
        Disconnect(MidiDirection::Output);
        output.reset();
        return MidiResult::Ok;
    }
    return MidiResult::InvalidHandle;
}

MidiResult CClientBackend::GetUnavailableReason(const std::string& name) {
    if (!name.starts_with(prefix))
        return MidiResult::Ok;
    std::lock_guard guard(lock);
    return Reach();
}
