#include "midi/virtual/VirtualBackend.h"

#include "midi/PortConnection.h"

#include <algorithm>
#include <thread>

namespace {

// Bytes handed on at once at wire pace: about 10 ms of the wire.
constexpr size_t kPacedSlice = 32;

} // namespace

void CWirePace::Wait(size_t bytes) {
    // A slice that follows the last one closely goes out back to back, as from a UART's
    // holding register; the wire counts as idle only after a real gap.
    const auto now = std::chrono::steady_clock::now();
    if (free + std::chrono::milliseconds(2) < now)
        free = now;
    free += kWireByteTime * static_cast<int64_t>(bytes);
    std::this_thread::sleep_until(free);
}

// The port keeps its inputs while they are attached, and a send in progress keeps the inputs it
// delivers to; an input does not keep its port, or a port's own sending thread could end up
// holding the last reference and destroying the port on itself.
class CVirtualInput : public CInputConnection {
public:
    CVirtualInput(IMidiBackend& backend, MidiCallback callback,
                  const std::shared_ptr<CVirtualPort>& port)
        : CInputConnection(backend, std::move(callback)), port(port) {}

    MidiResult Start() override {
        const auto owner = port.lock();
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
    CVirtualOutput(IMidiBackend& backend, MidiCallback callback, std::shared_ptr<CVirtualPort> port)
        : COutputConnection(backend, std::move(callback)), port(std::move(port)) {}
    ~CVirtualOutput() override { End(); }
    MidiResult GetFailure() override { return port->Stopped(); }
    ITimedOutput* GetTimedOutput() override { return port->GetTimedOutput(); }

    MidiResult Submit(MidiHeader& header) override {
        const MidiResult result = COutputConnection::Submit(header);
        if (result == MidiResult::Ok)
            port->NoteHandedOver();
        return result;
    }

protected:
    MidiResult Transmit(std::span<const uint8_t> bytes,
                        const std::function<bool()>& aborted) override {
        return port->TakeFromProgram(bytes, aborted);
    }

private:
    std::shared_ptr<CVirtualPort> port;
};

CVirtualPort::CVirtualPort(std::string name) : name(std::move(name)) {}

CVirtualPort::~CVirtualPort() = default;

size_t CVirtualPort::Send(std::span<const uint8_t> bytes) {
    std::lock_guard order(sendLock);
    std::vector<std::shared_ptr<CVirtualInput>> targets;
    bool pace = false;
    std::chrono::milliseconds wait{};
    {
        std::lock_guard guard(lock);
        targets = inputs;
        pace = paced;
        wait = deliveryWait;
    }
    size_t lost = 0;
    const size_t slice = pace ? kPacedSlice : bytes.size();
    for (size_t offset = 0; offset < bytes.size(); offset += slice) {
        if (sendAborted)
            return lost + bytes.size() - offset;
        const auto piece = bytes.subspan(offset, std::min(slice, bytes.size() - offset));
        if (pace)
            sendPace.Wait(piece.size());
        size_t pieceLost = piece.size();
        for (const auto& input : targets)
            pieceLost = std::min(pieceLost, input->Deliver(piece, wait));
        lost += pieceLost;
    }
    return lost;
}

void CVirtualPort::SetPaced(bool value) {
    std::lock_guard guard(lock);
    paced = value;
}

void CVirtualPort::SetDeliveryWait(std::chrono::milliseconds wait) {
    std::lock_guard guard(lock);
    deliveryWait = wait;
}

bool CVirtualPort::IsPaced() {
    std::lock_guard guard(lock);
    return paced;
}

std::vector<uint8_t> CVirtualPort::GetReceived() {
    std::lock_guard guard(lock);
    return received;
}

std::vector<uint32_t> CVirtualPort::GetChunkSizes() {
    std::lock_guard guard(lock);
    return chunkSizes;
}

void CVirtualPort::NoteHandedOver() {
    std::lock_guard guard(lock);
    chunkTimes.push_back(std::chrono::steady_clock::now());
}

std::vector<std::chrono::steady_clock::time_point> CVirtualPort::GetChunkTimes() {
    std::lock_guard guard(lock);
    return chunkTimes;
}

void CVirtualPort::ClearReceived() {
    std::lock_guard guard(lock);
    received.clear();
    chunkSizes.clear();
    chunkTimes.clear();
}

void CVirtualPort::SetFailStart(bool fail) {
    std::lock_guard guard(lock);
    failStart = fail;
}

void CVirtualPort::SetSilentOpen(bool silent) {
    std::lock_guard guard(lock);
    silentOpen = silent;
}

void CVirtualPort::SetSilentClose(bool silent) {
    std::lock_guard guard(lock);
    silentClose = silent;
}

bool CVirtualPort::ClosesSilently() {
    std::lock_guard guard(lock);
    return silentClose;
}

bool CVirtualPort::FailsStart() {
    std::lock_guard guard(lock);
    return failStart;
}

bool CVirtualPort::OpensSilently() {
    std::lock_guard guard(lock);
    return silentOpen;
}

MidiResult CVirtualPort::TakeFromProgram(std::span<const uint8_t> bytes,
                                         const std::function<bool()>& aborted) {
    {
        std::lock_guard guard(lock);
        chunkSizes.push_back(static_cast<uint32_t>(bytes.size()));
    }
    if (const MidiResult failure = sendFailure.load(); failure != MidiResult::Ok)
        return failure;
    if (!IsPaced()) {
        OnReceived(bytes);
        return MidiResult::Ok;
    }
    for (size_t offset = 0; offset < bytes.size(); offset += kPacedSlice) {
        if (aborted())
            return MidiResult::Ok;
        const auto piece = bytes.subspan(offset, std::min(kPacedSlice, bytes.size() - offset));
        receivePace.Wait(piece.size());
        OnReceived(piece);
    }
    return MidiResult::Ok;
}

void CVirtualPort::OnReceived(std::span<const uint8_t> bytes) {
    std::lock_guard guard(lock);
    received.insert(received.end(), bytes.begin(), bytes.end());
}

void CVirtualPort::Attach(const std::shared_ptr<CVirtualInput>& input) {
    std::lock_guard guard(lock);
    inputs.push_back(input);
}

void CVirtualPort::Detach(const CVirtualInput* input) {
    std::lock_guard guard(lock);
    std::erase_if(inputs, [&](const auto& item) { return item.get() == input; });
}

CVirtualBackend::CVirtualBackend() = default;

CVirtualBackend::~CVirtualBackend() {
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
            if (candidate->Name() == name) {
                port = candidate;
                break;
            }
        }
    }
    if (port == nullptr)
        return MidiResult::BadPort;
    if (const MidiResult stopped = port->Stopped(); stopped != MidiResult::Ok)
        return stopped;
    const bool silent = port->OpensSilently();
    if (direction == MidiDirection::Input) {
        auto input = std::make_shared<CVirtualInput>(*this, std::move(callback), port);
        port->Attach(input);
        {
            std::lock_guard guard(lock);
            connections.emplace(input.get(), input);
        }
        handle = input.get();
        if (!silent)
            input->NotifyOpen();
    } else {
        auto output = std::make_shared<CVirtualOutput>(*this, std::move(callback), port);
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
        connection = found->second;
    }
    MidiResult result = MidiResult::Ok;
    if (auto* input = dynamic_cast<CVirtualInput*>(connection.get())) {
        const auto port = input->Port();
        result = input->Close(port == nullptr || !port->ClosesSilently());
        if (result == MidiResult::Ok && port != nullptr)
            port->Detach(input);
    } else if (auto* output = dynamic_cast<CVirtualOutput*>(connection.get())) {
        result = output->Close();
    }
    if (result == MidiResult::Ok) {
        std::lock_guard guard(lock);
        connections.erase(handle);
    }
    return result;
}
