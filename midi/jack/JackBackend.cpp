#include "midi/jack/JackBackend.h"

#include "midi/ClientBackend.h"
#include "midi/EventFd.h"
#include "midi/jack/JackLibrary.h"
#include "midi/jack/JackMidi.h"
#include "midi/jack/JackTimedOutput.h"
#include "streams/Format.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

constexpr const char* kPrefix = "JACK ";
constexpr size_t kInRingSize = 1 << 20;
constexpr size_t kOutRingSize = 1 << 16;
// A busy server now and then refuses a new client; the second try after this usually works.
constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr const char* kNoServer = "the JACK server is not running";
constexpr const char* kServerStopped = "the JACK server has stopped";
// How often a finished send looks whether the server has run its next periods.
constexpr auto kPeriodPoll = std::chrono::milliseconds(2);
// Other names a client tries when its own is taken: NAME-01 and on.
constexpr int kNameTries = 16;
// How long a new connection may take to show on our port.
constexpr auto kConnectWait = std::chrono::seconds(3);
constexpr const char* kConnectionMissing =
    "the connection to %s did not come up within %d seconds; check that the program it belongs "
    "to is running, then try again";

class CJackBackend : public CClientBackend {
public:
    explicit CJackBackend(std::string aClientName)
        : CClientBackend(kPrefix), clientName(std::move(aClientName)) {}
    ~CJackBackend() override;

protected:
    MidiResult Reach() override;
    std::vector<std::string> Names(MidiDirection direction) override;
    bool Has(MidiDirection direction, const std::string& name) override;
    MidiResult Connect(MidiDirection direction, const std::string& name) override;
    void Disconnect(MidiDirection direction) override;
    void InputOpening() override;
    void InputClosing() override { inputActive = false; }
    void OutputClosed() override;
    void ReadLoop(CInputConnection& input) override;
    void WakeReader() override { inputArrived.Signal(); }
    // Hands the bytes to the process callback and waits until it has put them out; Ok when
    // every byte reached the port's buffer in periods the server ran whole.
    MidiResult Transmit(std::span<const uint8_t> bytes,
                        const std::function<bool()>& aborted) override;
    void InterruptTransmit() override { outputMoved.Signal(); }
    // What the open connections answer once the server has gone.
    MidiResult Failure() override { return dead ? Code(kServerStopped) : MidiResult::Ok; }
    ITimedOutput* TimedOutput() override { return &timed; }

private:
    MidiResult WriteAll(std::span<const uint8_t> bytes, const std::function<bool()>& aborted);
    bool EnsureClient(std::string& reason); // under lock
    bool OpenClient(std::string& reason);   // under lock
    void CloseClient();                     // under lock
    MidiResult Code(const std::string& reason) { return MidiErrorCode("JACK: " + reason); }
    // The server's name of a port: ours without the prefix.
    static std::string PortName(const std::string& name) {
        return name.substr(std::char_traits<char>::length(kPrefix));
    }
    bool IsOwnPort(const std::string& name); // the server's name
    static int Process(jack_nframes_t frames, void* arg);
    void RunPeriod(jack_nframes_t frames);
    static void Shutdown(void* arg);
    static int Xrun(void* arg);

    const std::string clientName;
    jack_client_t* client = nullptr;
    // Read by the process callback, which a server that went away may not have ended.
    std::atomic<jack_port_t*> inPort{nullptr};
    std::atomic<jack_port_t*> outPort{nullptr};
    std::unique_ptr<CByteRing> inRing;
    std::unique_ptr<CByteRing> outRing;
    // Given by the process callback when input arrived, and when output went out.
    CEventFd inputArrived;
    CEventFd outputMoved;
    std::atomic<bool> dead{false};
    std::atomic<bool> shutdownReturned{false};
    std::atomic<uint32_t> inProcess{0};
    std::atomic<bool> inputActive{false};
    std::atomic<bool> dropOutput{false};
    std::atomic<uint64_t> consumed{0};
    std::atomic<uint64_t> periods{0};
    std::atomic<uint64_t> xruns{0};
    // Periods whose port buffer dropped events it was given.
    std::atomic<uint64_t> portLosses{0};
    std::atomic<uint64_t> overflow{0};
    // Sender thread only: bytes handed to the ring, and the period and xrun count when the
    // last buffer went out.
    uint64_t produced = 0;
    uint64_t lastPeriod = 0;
    uint64_t xrunsAfterLast = 0;
    std::string inputSource;
    std::string outputTarget;
    CJackTimedOutput timed;
};

CJackBackend::~CJackBackend() {
    EndConnections();
    CloseClient();
}

void CJackBackend::CloseClient() {
    if (client == nullptr)
        return;
    // The library crashes closing a client whose server has gone: such a client is let go
    // without a word to the library, at the cost of its little memory.
    if (!dead) {
        jack_deactivate(client);
        jack_client_close(client);
    } else {
        // The library's threads may still be in the callbacks, which use what this object owns;
        // once dead, a new period touches nothing.
        const auto deadline = std::chrono::steady_clock::now() + kStopWait;
        while ((!shutdownReturned.load() || inProcess.load() != 0) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client = nullptr;
    inPort = outPort = nullptr;
}

bool CJackBackend::EnsureClient(std::string& reason) {
    if (dead) {
        // A server that went away may have come back; the old client is of no use either way.
        if (HasConnections()) {
            reason = kServerStopped;
            return false;
        }
        CloseClient();
        dead = false;
        shutdownReturned = false;
        // What the dead client left in the rings belongs to no connection.
        if (inRing != nullptr) {
            inRing->Advance(inRing->ReadSpace());
            outRing->Advance(outRing->ReadSpace());
            consumed = produced;
        }
    }
    if (client != nullptr)
        return true;
    if (OpenClient(reason))
        return true;
    if (reason == kNoServer)
        return false;
    std::this_thread::sleep_for(kRetryPause);
    return OpenClient(reason);
}

bool CJackBackend::OpenClient(std::string& reason) {
    if (std::string failure; !LoadJackLibrary(failure)) {
        reason = "the JACK library can't be loaded: " + failure;
        return false;
    }
    TakeJackLibraryMessage();
    // A name another client has would make its ports and ours the same names: the next free
    // one is taken instead, as jackd itself does.
    for (int attempt = 0;; ++attempt) {
        const std::string name =
            attempt == 0 ? clientName : Format("%s-%02d", clientName.c_str(), attempt);
        jack_status_t status{};
        // Never start a server of our own: without one the backend simply has no ports.
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client == nullptr) {
            // The library's own words tell why, where it is not simply that no server runs.
            const std::string said = TakeJackLibraryMessage();
            reason = (status & JackServerFailed) ? kNoServer
                                                 : Format("can't open a client (status 0x%x)",
                                                          static_cast<unsigned>(status)) +
                                                       (said.empty() ? "" : ": " + said);
            return false;
        }
        if (!jackmidi::IsNameTaken(client))
            break;
        jack_client_close(client);
        client = nullptr;
        if (attempt == kNameTries) {
            reason = Format("can't open a client: other clients have the names %s to %s",
                            clientName.c_str(), name.c_str());
            return false;
        }
    }
    if (inRing == nullptr) {
        inRing = std::make_unique<CByteRing>(kInRingSize);
        outRing = std::make_unique<CByteRing>(kOutRingSize);
    }
    inPort = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    outPort = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (inPort == nullptr || outPort == nullptr ||
        jack_set_process_callback(client, &CJackBackend::Process, this) != 0) {
        reason = "can't register the MIDI ports";
        jack_client_close(client);
        client = nullptr;
        return false;
    }
    jack_on_shutdown(client, &CJackBackend::Shutdown, this);
    jack_set_xrun_callback(client, &CJackBackend::Xrun, this);
    if (jack_activate(client) != 0) {
        reason = "can't activate the client";
        jack_client_close(client);
        client = nullptr;
        return false;
    }
    return true;
}

void CJackBackend::Shutdown(void* arg) {
    auto* self = static_cast<CJackBackend*>(arg);
    self->dead = true;
    self->inputArrived.Signal();
    self->outputMoved.Signal();
    self->shutdownReturned = true;
}

int CJackBackend::Xrun(void* arg) {
    auto* self = static_cast<CJackBackend*>(arg);
    ++self->xruns;
    self->outputMoved.Signal();
    return 0;
}

int CJackBackend::Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<CJackBackend*>(arg);
    ++self->inProcess;
    if (!self->dead)
        self->RunPeriod(frames);
    --self->inProcess;
    return 0;
}

void CJackBackend::RunPeriod(jack_nframes_t frames) {
    ++periods;
    if (inputActive.load(std::memory_order_acquire)) {
        void* in = jack_port_get_buffer(inPort, frames);
        const size_t before = inRing->ReadSpace();
        overflow += jackmidi::ReadEvents(in, inRing.get(), false);
        if (inRing->ReadSpace() != before)
            inputArrived.Signal();
    }
    void* out = jack_port_get_buffer(outPort, frames);
    jack_midi_clear_buffer(out);
    if (dropOutput.load(std::memory_order_acquire)) {
        const size_t pending = outRing->ReadSpace();
        outRing->Advance(pending);
        consumed += pending;
        dropOutput = false;
        outputMoved.Signal();
    } else if (const size_t written = jackmidi::WriteEvents(out, outRing.get())) {
        if (jack_midi_get_lost_event_count(out) != 0)
            ++portLosses;
        consumed += written;
        outputMoved.Signal();
    }
    timed.RunPeriod(client, out, frames);
}

MidiResult CJackBackend::Reach() {
    std::string reason;
    return EnsureClient(reason) ? MidiResult::Ok : Code(reason);
}

std::vector<std::string> CJackBackend::Names(MidiDirection direction) {
    const unsigned long flags =
        direction == MidiDirection::Input ? JackPortIsOutput : JackPortIsInput;
    std::vector<std::string> names;
    const char** found = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (found == nullptr)
        return names;
    for (const char** name = found; *name != nullptr; ++name) {
        if (!IsOwnPort(*name))
            names.push_back(kPrefix + std::string(*name));
    }
    jack_free(found);
    std::sort(names.begin(), names.end());
    return names;
}

bool CJackBackend::Has(MidiDirection, const std::string& name) {
    const std::string portName = PortName(name);
    return jack_port_by_name(client, portName.c_str()) != nullptr && !IsOwnPort(portName);
}

bool CJackBackend::IsOwnPort(const std::string& name) {
    // By handle, and by the names the library gives our ports, whatever it calls our client.
    jack_port_t* port = jack_port_by_name(client, name.c_str());
    return port == inPort || port == outPort || name == jack_port_name(inPort) ||
           name == jack_port_name(outPort);
}

MidiResult CJackBackend::Connect(MidiDirection direction, const std::string& name) {
    const std::string portName = PortName(name);
    const int result = direction == MidiDirection::Input
                           ? jack_connect(client, portName.c_str(), jack_port_name(inPort))
                           : jack_connect(client, jack_port_name(outPort), portName.c_str());
    if (result != 0 && result != EEXIST)
        return Code(Format("can't connect %s", portName.c_str()));
    (direction == MidiDirection::Input ? inputSource : outputTarget) = portName;
    // The connection carries a while after jack_connect returns (jackd's from its next period,
    // PipeWire's once it has linked the nodes), and what our port holds before goes nowhere:
    // the first byte waits until the port itself shows the connection.
    jack_port_t* own = direction == MidiDirection::Input ? inPort : outPort;
    const auto deadline = std::chrono::steady_clock::now() + kConnectWait;
    while (!jack_port_connected_to(own, portName.c_str())) {
        if (dead || std::chrono::steady_clock::now() >= deadline) {
            Disconnect(direction);
            return Code(dead ? kServerStopped
                             : Format(kConnectionMissing, portName.c_str(),
                                      static_cast<int>(kConnectWait.count())));
        }
        std::this_thread::sleep_for(kPeriodPoll);
    }
    return MidiResult::Ok;
}

void CJackBackend::Disconnect(MidiDirection direction) {
    if (dead)
        return;
    if (direction == MidiDirection::Input)
        jack_disconnect(client, inputSource.c_str(), jack_port_name(inPort));
    else
        jack_disconnect(client, jack_port_name(outPort), outputTarget.c_str());
}

void CJackBackend::InputOpening() {
    // Bytes an earlier connection left behind are not this one's.
    inRing->Advance(inRing->ReadSpace());
    overflow = 0;
    inputActive = true;
}

void CJackBackend::OutputClosed() {
    // Whatever the closed connection left unsent is dropped before the next one opens.
    outputMoved.Clear();
    dropOutput = true;
    const auto deadline = std::chrono::steady_clock::now() + kDriverWait;
    while (dropOutput && !dead && std::chrono::steady_clock::now() < deadline)
        outputMoved.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
}

void CJackBackend::ReadLoop(CInputConnection& connection) {
    std::vector<uint8_t> bytes(4096);
    while (!ReaderStopping()) {
        if (const uint64_t lost = overflow.exchange(0))
            connection.ReportLost(lost);
        const size_t available = inRing->ReadSpace();
        if (available == 0) {
            inputArrived.Wait(kDriverWait);
            continue;
        }
        const size_t n = inRing->Read(bytes.data(), std::min(available, bytes.size()));
        connection.Deliver({bytes.data(), n});
    }
}

MidiResult CJackBackend::Transmit(std::span<const uint8_t> bytes,
                                  const std::function<bool()>& aborted) {
    // An xrun right behind the last buffer may have dropped its end.
    MidiResult result = MidiResult::Ok;
    if (periods.load() < lastPeriod + 2 && xruns.load() != xrunsAfterLast)
        result = Code(jackmidi::kXrunLoss);
    else
        result = WriteAll(bytes, aborted);
    lastPeriod = periods.load();
    xrunsAfterLast = xruns.load();
    return result;
}

MidiResult CJackBackend::WriteAll(std::span<const uint8_t> bytes,
                                  const std::function<bool()>& aborted) {
    // A period the server could not run whole may have dropped what the port held.
    const uint64_t xrunsAtStart = xruns.load();
    const uint64_t lossesAtStart = portLosses.load();
    size_t offset = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    auto failure = [&]() -> MidiResult {
        if (dead)
            return Code(kServerStopped);
        if (xruns.load() != xrunsAtStart)
            return Code(jackmidi::kXrunLoss);
        if (portLosses.load() != lossesAtStart)
            return Code(jackmidi::kPortLoss);
        if (std::chrono::steady_clock::now() - lastProgress > kDriverWait)
            return MidiResult::Timeout;
        return MidiResult::Ok;
    };
    // The process callback wakes us when it took bytes; a reset, an xrun or the end wakes us too.
    auto waitForProgress = [&] {
        outputMoved.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
            lastProgress + kDriverWait - std::chrono::steady_clock::now()));
    };
    while (offset < bytes.size()) {
        if (aborted())
            return MidiResult::Ok;
        if (const MidiResult reason = failure(); reason != MidiResult::Ok)
            return reason;
        const size_t space = outRing->WriteSpace();
        if (space == 0) {
            waitForProgress();
            continue;
        }
        const size_t n =
            outRing->Write(bytes.data() + offset, std::min(space, bytes.size() - offset));
        offset += n;
        produced += n;
        lastProgress = std::chrono::steady_clock::now();
    }
    // A byte counts as sent once the process callback has written it into the port's buffer.
    uint64_t seen = consumed.load();
    while (seen < produced) {
        if (aborted())
            return MidiResult::Ok;
        if (const MidiResult reason = failure(); reason != MidiResult::Ok)
            return reason;
        waitForProgress();
        const uint64_t now = consumed.load();
        if (now != seen)
            lastProgress = std::chrono::steady_clock::now();
        seen = now;
    }
    // At a message's end, the period after the last one runs too, so that an xrun that dropped
    // it is seen as well; a buffer within a message leaves that to the next one.
    const uint64_t sentIn = periods.load();
    while (!bytes.empty() && bytes.back() == 0xF7 && periods.load() < sentIn + 2) {
        if (aborted())
            return MidiResult::Ok;
        if (const MidiResult reason = failure(); reason != MidiResult::Ok)
            return reason;
        std::this_thread::sleep_for(kPeriodPoll);
    }
    return failure();
}

} // namespace

// Contacts no server yet; that happens with the first listing, open or availability query.
std::shared_ptr<IMidiBackend> CreateJackBackend(const std::string& clientName) {
    return std::make_shared<CJackBackend>(clientName);
}
