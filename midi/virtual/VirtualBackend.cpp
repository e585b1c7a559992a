/*
 * Opens connections by name to in-process ports and keeps each one, under its raw handle, until it
 * is closed. An input registers with its port, which then delivers to it; an output hands each
 * transmitted buffer to its port. Open and Close hold the lock just to look up or change the
 * lists, and release it before they attach, notify or close anything. The port's settings decide
 * whether opening and starting succeed and whether an open or close is confirmed.
 */
#include "midi/virtual/VirtualBackend.h"

#include "midi/PortConnection.h"
#include "midi/virtual/VirtualPort.h"

#include <map>
#include <mutex>

namespace {

// The port keeps its inputs while they are attached, and a send in progress keeps the inputs it
// delivers to; an input does not keep its port, or a port's own sending thread could end up
// holding the last reference and destroying the port on itself.
class CVirtualInput : public CInputConnection {
public:
    CVirtualInput(IMidiBackend& aBackend, MidiCallback aCallback,
                  const std::shared_ptr<CVirtualPort>& aPort)
        : CInputConnection(aBackend, std::move(aCallback)), port(aPort) {}

    MidiResult Start() override {
        const auto owner = port.lock();
        // A port that is gone counts as one that refuses to start.
        if (owner == nullptr || owner->FailsStart())
            return MidiResult::NotReady;
        return CInputConnection::Start();
    }
    MidiResult GetFailure() override {
        const auto owner = port.lock();
        return owner != nullptr ? owner->Stopped() : MidiResult::Ok;
    }
    // The backend holds its ports as long as it holds their connections.
    std::shared_ptr<CVirtualPort> Port() { return port.lock(); }

protected:
    void OnStarted() override {
        if (const auto owner = port.lock())
            owner->OnStarted();
    }

private:
    std::weak_ptr<CVirtualPort> port;
};

class CVirtualOutput : public COutputConnection {
public:
    CVirtualOutput(IMidiBackend& aBackend, MidiCallback aCallback,
                   std::shared_ptr<CVirtualPort> aPort)
        : COutputConnection(aBackend, std::move(aCallback)), port(std::move(aPort)) {}
    // End is called here because the base destructor runs with port already destroyed and Transmit
    // no longer reaching this class.
    ~CVirtualOutput() override { End(); }
    MidiResult GetFailure() override { return port->Stopped(); }
    ITimedOutput* GetTimedOutput() override { return port->GetTimedOutput(); }

    MidiResult Submit(MidiHeader& header) override {
        const MidiResult result = COutputConnection::Submit(header);
        // Noted for accepted buffers only, so a refused one leaves no entry in GetChunkTimes.
        if (result == MidiResult::Ok)
            port->NoteHandedOver();
        return result;
    }

protected:
    // Returns once the port has taken the buffer, which at wire pace lasts as long as the bytes
    // would on a cable.
    MidiResult Transmit(std::span<const uint8_t> bytes,
                        const std::function<bool()>& aborted) override {
        return port->TakeFromProgram(bytes, aborted);
    }

private:
    std::shared_ptr<CVirtualPort> port;
};

class CVirtualBackend : public IVirtualBackend {
public:
    CVirtualBackend();
    ~CVirtualBackend() override;

    void AddPort(std::shared_ptr<CVirtualPort> port) override;
    std::vector<std::string> ListPorts(MidiDirection direction) override;
    MidiResult Open(MidiDirection direction, const std::string& name, MidiCallback callback,
                    IMidiConnection*& handle) override;
    MidiResult Close(IMidiConnection* handle) override;

private:
    std::mutex lock;
    std::vector<std::shared_ptr<CVirtualPort>> ports;
    std::map<IMidiConnection*, std::shared_ptr<IMidiConnection>> connections;
};

CVirtualBackend::CVirtualBackend() = default;

CVirtualBackend::~CVirtualBackend() {
    // Ports are shared and may outlive the backend, so its inputs are taken off them here. Outputs
    // are not registered with their port and need no such step.
    std::lock_guard guard(lock);
    for (auto& [raw, connection] : connections) {
        auto* input = dynamic_cast<CVirtualInput*>(raw);
        if (const auto port = input != nullptr ? input->Port() : nullptr)
            port->Detach(input);
    }
}

void CVirtualBackend::AddPort(std::shared_ptr<CVirtualPort> port) {
    std::lock_guard guard(lock);
    ports.push_back(std::move(port));
}

// The direction is ignored because each port works both ways.
std::vector<std::string> CVirtualBackend::ListPorts(MidiDirection) {
    std::lock_guard guard(lock);
    std::vector<std::string> names;
    for (const auto& port : ports)
        names.push_back(port->Name());
    return names;
}

MidiResult CVirtualBackend::Open(MidiDirection direction, const std::string& name,
                                 MidiCallback callback, IMidiConnection*& handle) {
    std::shared_ptr<CVirtualPort> port;
    {
        std::lock_guard guard(lock);
        for (const auto& candidate : ports) {
            // With two ports of one name the first added wins; the other is listed but not
            // reached.
            if (candidate->Name() == name) {
                port = candidate;
                break;
            }
        }
    }
    if (port == nullptr)
        return MidiResult::BadPort;
    // A stopped port's own code goes back to the caller, and no connection is made.
    if (const MidiResult stopped = port->Stopped(); stopped != MidiResult::Ok)
        return stopped;
    const bool silent = port->OpensSilently();
    if (direction == MidiDirection::Input) {
        auto input = std::make_shared<CVirtualInput>(*this, std::move(callback), port);
        port->Attach(input);
        {
            std::lock_guard guard(lock);
            // Registered, and handle set, before the notice goes out, so Close already knows the
            // handle when NotifyOpen runs.
            connections.emplace(input.get(), input);
        }
        handle = input.get();
        if (!silent)
            input->NotifyOpen();
    } else {
        auto output = std::make_shared<CVirtualOutput>(*this, std::move(callback), port);
        // Begin must succeed before the output is registered; on failure the map and handle stay
        // untouched.
        if (const MidiResult result = output->Begin(); result != MidiResult::Ok)
            return result;
        {
            std::lock_guard guard(lock);
            connections.emplace(output.get(), output);
        }
        handle = output.get();
    }
    return MidiResult::Ok;
}

MidiResult CVirtualBackend::Close(IMidiConnection* handle) {
    std::shared_ptr<IMidiConnection> connection;
    {
        std::lock_guard guard(lock);
        auto found = connections.find(handle);
        if (found == connections.end())
            return MidiResult::InvalidHandle;
        // This copy keeps the connection alive while it closes without the lock, even if another
        // call erases it from the map.
        connection = found->second;
    }
    MidiResult result = MidiResult::Ok;
    if (auto* input = dynamic_cast<CVirtualInput*>(connection.get())) {
        const auto port = input->Port();
        // A port that is gone is treated as one that confirms its close.
        result = input->Close(port == nullptr || !port->ClosesSilently());
        if (result == MidiResult::Ok && port != nullptr)
            port->Detach(input);
    } else if (auto* output = dynamic_cast<CVirtualOutput*>(connection.get())) {
        result = output->Close();
    }
    // A failed close leaves the handle in the map, so the caller can try again.
    if (result == MidiResult::Ok) {
        std::lock_guard guard(lock);
        connections.erase(handle);
    }
    return result;
}

} // namespace

std::shared_ptr<IVirtualBackend> CreateVirtualBackend() {
    return std::make_shared<CVirtualBackend>();
}
