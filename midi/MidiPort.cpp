/*
 * Gathers the ports of several MIDI backends into one numbered list and turns result codes into
 * text. GetNumDevs asks each backend for its names and stores the list; the numbers given to
 * GetDeviceName and Open refer to the list stored last, so GetNumDevs has to run first. Errors
 * known only at run time are registered by text and get codes from FirstDriverError upward, which
 * GetMidiErrorText looks up again.
 */
#include "midi/MidiPort.h"

#include <map>
#include <system_error>

CMidiPortList::CMidiPortList(MidiDirection aDirection,
                             std::vector<std::shared_ptr<IMidiBackend>> aBackends)
    : direction(aDirection), backends(std::move(aBackends)) {}

uint32_t CMidiPortList::GetNumDevs() {
    std::vector<Entry> list;
    for (const auto& backend : backends) {
        for (std::string& name : backend->ListPorts(direction))
            list.push_back({std::move(name), backend});
    }
    // The backends are asked before the lock is taken, so a slow one does not hold up callers that
    // read the old list.
    std::lock_guard guard(lock);
    ports = std::move(list);
    return static_cast<uint32_t>(ports.size());
}

MidiResult CMidiPortList::GetDeviceName(uint32_t port, std::string& name) {
    std::lock_guard guard(lock);
    if (port >= ports.size())
        return MidiResult::BadPort;
    name = ports[port].name;
    return MidiResult::Ok;
}

MidiResult CMidiPortList::Open(uint32_t port, MidiCallback callback, IMidiConnection*& handle) {
    Entry entry;
    {
        std::lock_guard guard(lock);
        if (port >= ports.size())
            return MidiResult::BadPort;
        // Copied so that the backend can open without the lock; the name stays right even if
        // GetNumDevs replaces the list meanwhile.
        entry = ports[port];
    }
    return entry.backend->Open(direction, entry.name, std::move(callback), handle);
}

MidiResult CMidiPortList::Close(IMidiConnection* handle) {
    if (handle == nullptr)
        return MidiResult::InvalidHandle;
    // The connection knows its own backend, so closing does not depend on the current list.
    return handle->Backend().Close(handle);
}

// The first backend with a reason wins, in the order given to the constructor; BadPort remains
// when none has one.
MidiResult CMidiPortList::GetMissingReason(const std::string& name) {
    for (const auto& backend : backends) {
        if (const MidiResult reason = backend->GetUnavailableReason(name); reason != MidiResult::Ok)
            return reason;
    }
    return MidiResult::BadPort;
}

std::vector<MidiResult> CMidiPortList::GetListFailures() {
    std::vector<MidiResult> failures;
    for (const auto& backend : backends) {
        if (const MidiResult reason = backend->GetListFailure(); reason != MidiResult::Ok)
            failures.push_back(reason);
    }
    return failures;
}

namespace {

// The text at index i belongs to the code FirstDriverError + i, and codes leads from a text back
// to its code. Entries are only added, so a code keeps its meaning.
struct ErrorTexts {
    std::mutex lock;
    std::map<std::string, MidiResult> codes;
    std::vector<std::string> texts;
};

ErrorTexts& Registry() {
    static ErrorTexts registry;
    return registry;
}

} // namespace

std::string GetMidiErrorText(MidiResult code) {
    std::string text;
    switch (code) {
    case MidiResult::Ok:
        text = "The operation completed successfully.";
        break;
    case MidiResult::BadPort:
        text = "There is no MIDI port of that name or number.";
        break;
    case MidiResult::Allocated:
        text = "The MIDI port is already in use.";
        break;
    case MidiResult::InvalidHandle:
        text = "The MIDI port is not open.";
        break;
    case MidiResult::NoDriver:
        text = "No MIDI driver is available.";
        break;
    case MidiResult::NoMemory:
        text = "Not enough memory for the MIDI port.";
        break;
    case MidiResult::InvalidParam:
        text = "An invalid parameter was passed to the MIDI driver.";
        break;
    case MidiResult::Unprepared:
        text = "The MIDI buffer has not been prepared.";
        break;
    case MidiResult::StillPlaying:
        text = "MIDI buffers are still with the driver.";
        break;
    case MidiResult::NotReady:
        text = "The MIDI port is busy.";
        break;
    case MidiResult::Timeout:
        text = "The MIDI driver did not answer in time.";
        break;
    default:
        if (code >= MidiResult::FirstDriverError) {
            ErrorTexts& registry = Registry();
            std::lock_guard guard(registry.lock);
            const uint32_t index =
                static_cast<uint32_t>(code) - static_cast<uint32_t>(MidiResult::FirstDriverError);
            // A code that was never registered gets the general text below.
            if (index < registry.texts.size()) {
                text = registry.texts[index];
                break;
            }
        }
        text = "Unspecified MIDI error.";
        break;
    }
    if (text.size() > 255)
        text.resize(255);
    return text;
}

// The same text gives the same code again, so a repeated error does not make the registry grow.
// The third distinct text gets FirstDriverError + 2, as two are stored before it.
MidiResult MidiErrorCode(const std::string& text) {
    ErrorTexts& registry = Registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.codes.find(text);
    if (found != registry.codes.end())
        return found->second;
    const auto code = static_cast<MidiResult>(static_cast<uint32_t>(MidiResult::FirstDriverError) +
                                              static_cast<uint32_t>(registry.texts.size()));
    registry.texts.push_back(text);
    registry.codes.emplace(text, code);
    return code;
}

// The thread passed in must not be joinable, since assigning to such a std::thread ends the
// program. When creation fails, it is left as it was.
MidiResult StartMidiThread(std::thread& thread, std::function<void()> body) {
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error& error) {
        return MidiErrorCode("Can't start the MIDI thread: " + error.code().message());
    }
    return MidiResult::Ok;
}
