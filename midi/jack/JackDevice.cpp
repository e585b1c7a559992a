/*
 * Runs a simulated device behind one JACK client until it is told to stop. JACK's callbacks and
 * the main loop share a DeviceClient: Process moves bytes between the port buffers and two rings,
 * the other callbacks raise counters or a flag, and an event wakes the loop. The loop feeds
 * arriving bytes to the simulator, starts a send after a new connection or a load, and hands the
 * dump to the output ring in portions. A send is reported only after the ring is empty and further
 * periods have run. Callbacks are set before the client is activated, and the client is closed
 * before the rings go.
 */
#include "midi/jack/JackDevice.h"

#include "midi/EventFd.h"
#include "midi/jack/JackLibrary.h"
#include "midi/jack/JackMidi.h"
#include "midi/simulated/SimulatedMmt8.h"
#include "model/ImageCodec.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// How often the device looks whether it is told to stop while nothing happens.
constexpr auto kStopCheck = std::chrono::milliseconds(100);
// How often a dump that went out looks whether the server has run its next periods.
constexpr auto kPeriodPoll = std::chrono::milliseconds(2);

// What the callbacks and the main loop share. The callbacks hold its address, so it must stay in
// place while the client is open. Each ring has one writer and one reader: Process fills inRing
// and empties outRing, the main loop does the reverse.
struct DeviceClient {
    jack_client_t* client = nullptr;
    jack_port_t* inPort = nullptr;
    jack_port_t* outPort = nullptr;
    CByteRing inRing{1 << 20};
    CByteRing outRing{1 << 16};
    // Given by the callbacks whenever there is something to do.
    CEventFd activity;
    // Counts connections made to the output and never goes down, so a client that leaves and comes
    // back still shows up as a change.
    std::atomic<uint32_t> connections{0};
    std::atomic<bool> dead{false};
    std::atomic<uint64_t> periods{0};
    std::atomic<uint64_t> xruns{0};
    // Counts periods in which the output port lost events, not the events themselves.
    std::atomic<uint64_t> portLosses{0};

    // The body runs before the members are destroyed, so no callback can still be using the rings
    // or the event when they go. A client that Shutdown has marked dead is not touched.
    ~DeviceClient() {
        if (client != nullptr && !dead) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

// Runs on JACK's process thread once per period and must not block, so it only moves bytes and
// leaves parsing and logging to the main loop.
int Process(jack_nframes_t frames, void* arg) {
    auto* device = static_cast<DeviceClient*>(arg);
    ++device->periods;
    const size_t before = device->inRing.ReadSpace();
    jackmidi::ReadEvents(jack_port_get_buffer(device->inPort, frames), &device->inRing, true);
    void* out = jack_port_get_buffer(device->outPort, frames);
    // JACK wants an output MIDI buffer cleared in each period before anything is written, also
    // when there is nothing to send.
    jack_midi_clear_buffer(out);
    const size_t written = jackmidi::WriteEvents(out, &device->outRing);
    if (written != 0 && jack_midi_get_lost_event_count(out) != 0)
        ++device->portLosses;
    // Wakes the loop only when bytes moved, so that idle periods don't make it spin.
    if (written != 0 || device->inRing.ReadSpace() != before)
        device->activity.Signal();
    return 0;
}

void PortConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
    auto* device = static_cast<DeviceClient*>(arg);
    if (!connect)
        return;
    // The two ports are checked both ways round, so the order in which JACK names them doesn't
    // matter. Connections to the input alone start no send.
    if (jack_port_by_id(device->client, a) == device->outPort ||
        jack_port_by_id(device->client, b) == device->outPort) {
        ++device->connections;
        device->activity.Signal();
    }
}

int Xrun(void* arg) {
    auto* device = static_cast<DeviceClient*>(arg);
    ++device->xruns;
    device->activity.Signal();
    return 0;
}

void Shutdown(void* arg) {
    auto* device = static_cast<DeviceClient*>(arg);
    // The flag is set before the signal, so the loop finds it when it wakes.
    device->dead = true;
    device->activity.Signal();
}

} // namespace

bool RunJackDevice(const JackDeviceOptions& options, const std::function<bool()>& stop,
                   const std::function<void(const std::string&)>& log, std::string& message) {
    CSimulatedMmt8 mmt8;
    mmt8.SetDeafTime(options.deafTime);
    // A memory file that can't be loaded ends the run before JACK is touched; the message is then
    // the loader's own.
    if (!options.memoryFile.empty() && !mmt8.LoadMemoryFile(options.memoryFile, message))
        return false;
    // Set by a load, which runs on this thread inside Receive.
    bool loaded = false;
    mmt8.SetOnLoaded([&](const std::vector<uint8_t>& dump) {
        loaded = true;
        if (options.saveReceived.empty())
            return;
        std::string error;
        // A failed save is only logged: the device keeps the loaded memory and runs on.
        if (SaveFileAtomically(options.saveReceived, dump, error))
            log(Format("Loaded a dump of %zu bytes, saved to %s\n", dump.size(),
                       options.saveReceived.c_str()));
        else
            log(error);
    });

    if (std::string failure; !LoadJackLibrary(failure)) {
        message = Format("Can't open device \"%s\", error: JACK: the JACK library can't be "
                         "loaded: %s\n",
                         options.clientName.c_str(), failure.c_str());
        return false;
    }
    DeviceClient device;
    jack_status_t status{};
    device.client = jack_client_open(options.clientName.c_str(), JackNoStartServer, &status);
    // The device keeps its name or does not run. Asked for by name, jackd refuses without
    // saying why and PipeWire's libjack does not refuse at all: a client under another name
    // (jackd's) or with ports under its name (PipeWire's) shows that the name is taken.
    if (device.client != nullptr && (options.clientName != jack_get_client_name(device.client) ||
                                     jackmidi::IsNameTaken(device.client))) {
        jack_client_close(device.client);
        // Set to null so that the destructor doesn't close the client a second time and the test
        // below reports the failure.
        device.client = nullptr;
        status = static_cast<jack_status_t>(status | JackNameNotUnique);
    }
    if (device.client == nullptr) {
        message = Format("Can't open device \"%s\", error: %s\n", options.clientName.c_str(),
                         (status & JackServerFailed)    ? "JACK: the JACK server is not running"
                         : (status & JackNameNotUnique) ? "JACK: another client has this name"
                                                        : "JACK: can't open the client");
        return false;
    }
    device.inPort =
        jack_port_register(device.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    device.outPort =
        jack_port_register(device.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Registered before the activation, so that a server gone at any time ends the device.
    jack_on_shutdown(device.client, Shutdown, &device);
    // The callbacks are set before jack_activate, since JACK accepts them only on an inactive
    // client. The first failure skips the rest, and the destructor closes the client on return.
    if (device.inPort == nullptr || device.outPort == nullptr ||
        jack_set_process_callback(device.client, Process, &device) ||
        jack_set_port_connect_callback(device.client, PortConnected, &device) ||
        jack_set_xrun_callback(device.client, Xrun, &device) || jack_activate(device.client)) {
        message = Format("Can't open device \"%s\", error: %s\n", options.clientName.c_str(),
                         "JACK: can't register the MIDI ports");
        return false;
    }
    log(Format("Simulated MMT-8 running as JACK client \"%s\"\n",
               jack_get_client_name(device.client)));

    // Starts at zero, so a connection made between the activation and the first pass still counts
    // as new.
    uint32_t connectionsSeen = 0;
    bool sendPending = false;
    auto sendAt = std::chrono::steady_clock::now();
    std::vector<uint8_t> dump;
    // How much of the dump the output ring has taken. A dump that isn't empty means a send is
    // under way.
    size_t dumpOffset = 0;
    // A period the server could not run whole while the dump went out may have dropped part of
    // it, as a cable may: the device says so, like the program's own sends.
    uint64_t xrunsAtSend = 0;
    uint64_t lossesAtSend = 0;
    uint64_t lastPeriod = 0;
    bool draining = false;
    std::vector<uint8_t> bytes(4096);
    while (!stop()) {
        if (device.dead) {
            message = "The JACK server has stopped\n";
            return false;
        }
        const size_t available = device.inRing.ReadSpace();
        if (available > 0) {
            // Takes at most 4096 bytes a pass. With 10000 waiting, three passes read 4096, 4096
            // and 1808, without a wait between them.
            const size_t n = device.inRing.Read(bytes.data(), std::min(available, bytes.size()));
            mmt8.Receive({bytes.data(), n});
        }
        if (loaded && options.sendBackAfter) {
            sendPending = true;
            sendAt = std::chrono::steady_clock::now() + *options.sendBackAfter;
        }
        loaded = false;
        const uint32_t connections = device.connections.load();
        // Several connections since the last pass give one send, and a new one during the delay
        // starts the delay again.
        if (connections != connectionsSeen) {
            connectionsSeen = connections;
            sendPending = true;
            sendAt = std::chrono::steady_clock::now() + options.sendAfter;
        }
        // A send that falls due while another dump is going out stays pending until that one is
        // cleared.
        if (sendPending && dump.empty() && std::chrono::steady_clock::now() >= sendAt) {
            sendPending = false;
            dump = mmt8.GetDump();
            if (options.changeByte) {
                std::vector<uint8_t> image = mmt8.GetMemory().EncodeImage();
                // An index past the end of the image changes nothing. Otherwise the lowest bit
                // flips, so 0x40 becomes 0x41, and the dump is packed again from the changed
                // image.
                if (*options.changeByte < image.size())
                    image[*options.changeByte] ^= 0x01;
                const std::vector<uint8_t> packed = Pack7Bit(image);
                dump.assign(std::begin(kDumpHeader), std::end(kDumpHeader));
                dump.insert(dump.end(), packed.begin(), packed.end());
                dump.push_back(0xF7);
            }
            dumpOffset = 0;
            // Both values are cut to the dump's size. With 12 bytes, dropAt 10 and dropCount 5,
            // only the last 2 go; a dropAt past the end removes nothing.
            const size_t at = std::min(options.dropAt, dump.size());
            const auto first = dump.begin() + static_cast<std::ptrdiff_t>(at);
            dump.erase(first, first + static_cast<std::ptrdiff_t>(
                                          std::min(options.dropCount, dump.size() - at)));
            // Noted before the first byte reaches the ring, so that only losses during this send
            // count against it.
            xrunsAtSend = device.xruns.load();
            lossesAtSend = device.portLosses.load();
        }
        if (!dump.empty() && !draining) {
            const size_t space = device.outRing.WriteSpace();
            // A dump larger than the free space goes in over several passes; a full ring gives 0
            // and the next pass tries again.
            const size_t n = std::min(space, dump.size() - dumpOffset);
            dumpOffset += device.outRing.Write(dump.data() + dumpOffset, n);
            draining = dumpOffset == dump.size();
            lastPeriod = device.periods.load();
        }
        // Gone out once the port's buffer took the last byte and the period after ran too.
        if (draining && device.outRing.ReadSpace() != 0)
            lastPeriod = device.periods.load();
        // If the ring was last seen filled at period 100, the report waits for period 102: the
        // ring may have emptied in 101, and one more has then run.
        if (draining && device.periods.load() >= lastPeriod + 2) {
            const char* loss = device.xruns.load() != xrunsAtSend         ? jackmidi::kXrunLoss
                               : device.portLosses.load() != lossesAtSend ? jackmidi::kPortLoss
                                                                          : nullptr;
            if (loss != nullptr)
                log(Format("The dump did not go out whole, error: JACK: %s\nSend it again.\n",
                           loss));
            else
                log(Format("Sent a dump of %zu bytes\n", dump.size()));
            dump.clear();
            draining = false;
        }
        // Waits only when nothing came in, so a backlog is read without pauses. A signal ends the
        // wait early.
        if (available == 0) {
            auto wait = draining ? kPeriodPoll : kStopCheck;
            if (sendPending) {
                // Rounded up, so that 0.4 ms left waits 1 ms and not 0, which would spin until the
                // send is due. The upper limit keeps stop() being asked during a long delay.
                const auto untilSend = std::chrono::ceil<std::chrono::milliseconds>(
                    sendAt - std::chrono::steady_clock::now());
                wait = std::clamp(untilSend, std::chrono::milliseconds(0), kStopCheck);
            }
            device.activity.Wait(wait);
        }
    }
    return true;
}
