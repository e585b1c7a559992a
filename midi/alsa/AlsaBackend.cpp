/*
 * Reaches the ALSA sequencer's ports through one client with an "in" and an "out" port of its own,
 * opened on first use. Connecting subscribes one of these two to the named port; ReadLoop then
 * passes incoming SysEx to the input connection, and Transmit sends outgoing bytes as SysEx
 * events. Both loops share the non-blocking sequencer handle under the lock but wait in poll
 * without it, so that neither direction holds up the other. Each loop has its own event
 * descriptor, which ends that wait early.
 */
#include "midi/alsa/AlsaBackend.h"

#include "midi/ClientBackend.h"
#include "midi/EventFd.h"
#include "midi/alsa/AlsaLibrary.h"
#include "streams/Format.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

constexpr const char* kPrefix = "ALSA ";
// Largest SysEx event handed to the sequencer at once.
constexpr size_t kLargestEvent = 256;

// A port as one scan found it: callers choose it by name, while the sequencer needs the two
// numbers to subscribe and unsubscribe.
struct AlsaPort {
    std::string name;
    int client;
    int port;
};

class CAlsaBackend : public CClientBackend {
public:
    CAlsaBackend() : CClientBackend(kPrefix) {}
    ~CAlsaBackend() override;

protected:
    MidiResult Reach() override;
    std::vector<std::string> Names(MidiDirection direction) override;
    bool Has(MidiDirection direction, const std::string& name) override;
    MidiResult Connect(MidiDirection direction, const std::string& name) override;
    void Disconnect(MidiDirection direction) override;
    void ReadLoop(CInputConnection& input) override;
    void WakeReader() override { readerWake.Signal(); }
    MidiResult Transmit(std::span<const uint8_t> bytes,
                        const std::function<bool()>& aborted) override;
    void InterruptTransmit() override { senderWake.Signal(); }

private:
    bool EnsureSequencer(std::string& reason);                                      // under lock
    std::vector<AlsaPort> Ports(MidiDirection direction);                           // under lock
    std::optional<AlsaPort> Find(MidiDirection direction, const std::string& name); // under lock
    // The sequencer's descriptors for events (POLLIN) or room (POLLOUT), then wake's.
    std::vector<pollfd> PollSet(short events, const CEventFd& wake);

    // The sequencer handle is not safe across threads: it is used under lock only.
    snd_seq_t* sequencer = nullptr;
    // Numbers of our own two ports, set by EnsureSequencer and of use only while sequencer is not
    // null.
    int inPort = -1;
    int outPort = -1;
    // The far ends of the subscriptions, kept by Connect because Disconnect is told only the
    // direction.
    AlsaPort inputSource{};
    AlsaPort outputTarget{};
    CEventFd readerWake;
    CEventFd senderWake;
};

// Takes the place of libasound's own error handler, which prints to stderr; failures here travel
// as results instead.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

CAlsaBackend::~CAlsaBackend() {
    // Must come first: ReadLoop and Transmit use the handle closed below, and the overrides that
    // wake them are out of reach once the base destructor runs.
    EndConnections();
    if (sequencer != nullptr)
        snd_seq_close(sequencer);
}

bool CAlsaBackend::EnsureSequencer(std::string& reason) {
    if (sequencer != nullptr)
        return true;
    // Checked before the open: without the library the forwarded snd_seq_open would return 0,
    // which passes for success while sequencer stays null.
    if (std::string failure; !LoadAlsaLibrary(failure)) {
        reason = "ALSA sequencer: the ALSA library can't be loaded: " + failure;
        return false;
    }
    snd_lib_error_set_handler(Quiet);
    // Non-blocking, because reads and sends run under the lock and must return -EAGAIN rather than
    // wait while holding it.
    const int result = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result < 0) {
        sequencer = nullptr;
        reason = Format("ALSA sequencer: %s", snd_strerror(result));
        return false;
    }
    snd_seq_set_client_name(sequencer, "Orvane");
    inPort = snd_seq_create_simple_port(
        sequencer, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    outPort = snd_seq_create_simple_port(
        sequencer, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (inPort < 0 || outPort < 0) {
        // Port numbers are 0 or more and errors negative, so the smaller one is an error code:
        // with inPort 0 and outPort -12, -12 is reported.
        reason = Format("ALSA sequencer: %s", snd_strerror(std::min(inPort, outPort)));
        snd_seq_close(sequencer);
        // Null again, so that the next call starts over instead of taking the closed handle for an
        // open one.
        sequencer = nullptr;
        return false;
    }
    return true;
}

std::vector<AlsaPort> CAlsaBackend::Ports(MidiDirection direction) {
    // Seen from the other side: our input reads from a port, so that port must be readable and
    // open to subscription; our output needs the same for writing.
    const unsigned wanted = direction == MidiDirection::Input
                                ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    std::vector<AlsaPort> ports;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_malloc(&clientInfo);
    snd_seq_port_info_malloc(&portInfo);
    const int self = snd_seq_client_id(sequencer);
    // -1 starts the walk before the first client; each query moves clientInfo on by one until a
    // negative result ends it. The ports of a client are walked the same way.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(sequencer, clientInfo) >= 0) {
        const int client = snd_seq_client_info_get_client(clientInfo);
        if (client == self || client == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(portInfo, client);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(sequencer, portInfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(portInfo);
            // Both wanted bits are needed: a port that can be read but not subscribed to is
            // skipped.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            ports.push_back({Format("%s%s:%s", kPrefix, snd_seq_client_info_get_name(clientInfo),
                                    snd_seq_port_info_get_name(portInfo)),
                             client, snd_seq_port_info_get_port(portInfo)});
        }
    }
    snd_seq_port_info_free(portInfo);
    snd_seq_client_info_free(clientInfo);
    return ports;
}

MidiResult CAlsaBackend::Reach() {
    std::string reason;
    return EnsureSequencer(reason) ? MidiResult::Ok : MidiErrorCode(reason);
}

std::vector<std::string> CAlsaBackend::Names(MidiDirection direction) {
    std::vector<std::string> names;
    for (const AlsaPort& port : Ports(direction))
        names.push_back(port.name);
    return names;
}

// Scans afresh on each call, so a device that came back under another client number is still found
// by its name. Of several ports with the same name, the first one listed is taken.
std::optional<AlsaPort> CAlsaBackend::Find(MidiDirection direction, const std::string& name) {
    const std::vector<AlsaPort> ports = Ports(direction);
    const auto found = std::find_if(ports.begin(), ports.end(),
                                    [&](const AlsaPort& port) { return port.name == name; });
    if (found == ports.end())
        return std::nullopt;
    return *found;
}

bool CAlsaBackend::Has(MidiDirection direction, const std::string& name) {
    return Find(direction, name).has_value();
}

MidiResult CAlsaBackend::Connect(MidiDirection direction, const std::string& name) {
    const std::optional<AlsaPort> found = Find(direction, name);
    if (!found)
        return MidiResult::BadPort;
    const int result = direction == MidiDirection::Input
                           ? snd_seq_connect_from(sequencer, inPort, found->client, found->port)
                           : snd_seq_connect_to(sequencer, outPort, found->client, found->port);
    if (result < 0)
        return MidiErrorCode(Format("ALSA sequencer: %s", snd_strerror(result)));
    (direction == MidiDirection::Input ? inputSource : outputTarget) = *found;
    return MidiResult::Ok;
}

void CAlsaBackend::Disconnect(MidiDirection direction) {
    if (direction == MidiDirection::Input)
        snd_seq_disconnect_from(sequencer, inPort, inputSource.client, inputSource.port);
    else
        snd_seq_disconnect_to(sequencer, outPort, outputTarget.client, outputTarget.port);
}

// Takes the lock itself, so the loops call it without holding it.
std::vector<pollfd> CAlsaBackend::PollSet(short events, const CEventFd& wake) {
    std::vector<pollfd> fds;
    {
        std::lock_guard guard(lock);
        const int count = snd_seq_poll_descriptors_count(sequencer, events);
        if (count > 0) {
            fds.resize(static_cast<size_t>(count));
            // Cut to the number of descriptors really filled in, which may be below the count
            // asked for.
            fds.resize(static_cast<size_t>(
                snd_seq_poll_descriptors(sequencer, fds.data(), fds.size(), events)));
        }
    }
    // Goes last because both loops test fds.back() to tell a wake from sequencer activity.
    fds.push_back({wake.Fd(), POLLIN, 0});
    return fds;
}

void CAlsaBackend::ReadLoop(CInputConnection& connection) {
    std::vector<pollfd> fds = PollSet(POLLIN, readerWake);
    std::vector<uint8_t> bytes;
    while (!ReaderStopping()) {
        bytes.clear();
        {
            std::lock_guard guard(lock);
            snd_seq_event_t* event = nullptr;
            // Empties the sequencer's input before delivering; events other than SysEx are read
            // and dropped.
            while (snd_seq_event_input(sequencer, &event) >= 0 && event != nullptr) {
                if (event->type == SND_SEQ_EVENT_SYSEX) {
                    const auto* data = static_cast<const uint8_t*>(event->data.ext.ptr);
                    // Copied at once, since the data lies in the library's buffer, which the next
                    // read may overwrite.
                    bytes.insert(bytes.end(), data, data + event->data.ext.len);
                }
                event = nullptr;
            }
        }
        if (!bytes.empty()) {
            // Outside the lock: Deliver may wait up to a second for a free buffer, and Transmit
            // needs the lock meanwhile.
            connection.Deliver(bytes);
            continue;
        }
        // Until the sequencer has events, or the connection closes.
        if (::poll(fds.data(), fds.size(), static_cast<int>(kDriverWait.count())) > 0 &&
            fds.back().revents != 0)
            readerWake.Clear();
    }
}

MidiResult CAlsaBackend::Transmit(std::span<const uint8_t> bytes,
                                  const std::function<bool()>& aborted) {
    std::vector<pollfd> fds;
    size_t offset = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (offset < bytes.size()) {
        // The time limit runs from the last event accepted, not from the start: a long message may
        // take more than kDriverWait in all, as long as no single wait reaches it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            lastProgress + kDriverWait - std::chrono::steady_clock::now());
        if (aborted() || left.count() <= 0)
            return MidiResult::Error;
        // 600 bytes, for example, go out as events of 256, 256 and 88 bytes.
        const size_t n = std::min(kLargestEvent, bytes.size() - offset);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        int result = 0;
        {
            std::lock_guard guard(lock);
            snd_seq_ev_set_source(&event, outPort);
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            // The event only points at the caller's bytes, which must stay valid until the output
            // call below returns.
            snd_seq_ev_set_sysex(&event, n, const_cast<uint8_t*>(bytes.data() + offset));
            result = snd_seq_event_output_direct(sequencer, &event);
        }
        if (result == -EAGAIN) {
            // Until the sequencer has room again, or a reset or the end wakes us.
            if (fds.empty())
                fds = PollSet(POLLOUT, senderWake);
            if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) > 0 &&
                fds.back().revents != 0)
                senderWake.Clear();
            // offset has not moved, so the same piece is tried again after the checks for a reset
            // and the time limit.
            continue;
        }
        if (result < 0)
            return MidiResult::Error;
        offset += n;
        lastProgress = std::chrono::steady_clock::now();
    }
    return MidiResult::Ok;
}

} // namespace

std::shared_ptr<IMidiBackend> CreateAlsaBackend() {
    return std::make_shared<CAlsaBackend>();
}
