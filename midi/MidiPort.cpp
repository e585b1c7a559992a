#include "midi/MidiPort.h"

#include <map>
#include <system_error>

CMidiPortList::CMidiPortList(MidiDirection direction,
                             std::vector<std::shared_ptr<IMidiBackend>> backends)
    : direction(direction), backends(std::move(backends)) {}

uint32_t CMidiPortList::GetNumDevs() {
    std::vector<Entry> list;
    for (const auto& backend : backends) {
        for (std::string& name : backend->ListPorts(direction))
            list.push_back({std::move(name), backend});
    }
    std::lock_guard guard(lock);
    ports = std::move(list);
    return static_cast<uint32_t>(ports.size());
}

uint32_t CMidiPortList::GetDeviceName(uint32_t port, std::string& name) {
    std::lock_guard guard(lock);
    if (port >= ports.size())
        return kMidiBadPort;
    name = ports[port].name;
    return kMidiOk;
}

uint32_t CMidiPortList::Open(uint32_t port, MidiCallback callback, IMidiConnection*& handle) {
    Entry entry;
    {
        std::lock_guard guard(lock);
        if (port >= ports.size())
            return kMidiBadPort;
        entry = ports[port];
    }
    return entry.backend->Open(direction, entry.name, std::move(callback), handle);
}

uint32_t CMidiPortList::Close(IMidiConnection* handle) {
    if (handle == nullptr)
        return kMidiInvalidHandle;
    return handle->Backend().Close(handle);
}

uint32_t CMidiPortList::GetMissingReason(const std::string& name) {
    for (const auto& backend : backends) {
        if (const uint32_t reason = backend->GetUnavailableReason(name); reason != kMidiOk)
            return reason;
    }
    return kMidiBadPort;
}

std::vector<uint32_t> CMidiPortList::GetListFailures() {
    std::vector<uint32_t> failures;
    for (const auto& backend : backends) {
        if (const uint32_t reason = backend->GetListFailure(); reason != kMidiOk)
            failures.push_back(reason);
    }
    return failures;
}

namespace {

struct ErrorTexts {
    std::mutex lock;
    std::map<std::string, uint32_t> codes;
    std::vector<std::string> texts;
};

ErrorTexts& Registry() {
    static ErrorTexts registry;
    return registry;
}

} // namespace

std::string GetMidiErrorText(uint32_t code) {
    std::string text;
    switch (code) {
    case kMidiOk:
        text = "The operation completed successfully.";
        break;
    case kMidiBadPort:
        text = "There is no MIDI port of that name or number.";
        break;
    case kMidiAllocated:
        text = "The MIDI port is already in use.";
        break;
    case kMidiInvalidHandle:
        text = "The MIDI port is not open.";
        break;
    case kMidiNoDriver:
        text = "No MIDI driver is available.";
        break;
    case kMidiNoMemory:
        text = "Not enough memory for the MIDI port.";
        break;
    case kMidiInvalidParam:
        text = "An invalid parameter was passed to the MIDI driver.";
        break;
    case kMidiUnprepared:
        text = "The MIDI buffer has not been prepared.";
        break;
    case kMidiStillPlaying:
        text = "MIDI buffers are still with the driver.";
        break;
    case kMidiNotReady:
        text = "The MIDI port is busy.";
        break;
    case kMidiTimeout:
        text = "The MIDI driver did not answer in time.";
        break;
    default:
        if (code >= kMidiFirstDriverError) {
            ErrorTexts& registry = Registry();
            std::lock_guard guard(registry.lock);
            const uint32_t index = code - kMidiFirstDriverError;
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

uint32_t MidiErrorCode(const std::string& text) {
    ErrorTexts& registry = Registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.codes.find(text);
    if (found != registry.codes.end())
        return found->second;
    const uint32_t code = kMidiFirstDriverError + static_cast<uint32_t>(registry.texts.size());
    registry.texts.push_back(text);
    registry.codes.emplace(text, code);
    return code;
}

uint32_t StartMidiThread(std::thread& thread, std::function<void()> body) {
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error& error) {
        return MidiErrorCode("Can't start the MIDI thread: " + error.code().message());
    }
    return kMidiOk;
}
