/*
 * Applies the settings to both MIDI devices: closes them, sets buffer sizes and delays, then opens
 * each by name. Progress and failures go to the report's callbacks, either of which may be unset.
 */
#include "midi/OpenDevices.h"

#include "streams/Format.h"

namespace {

void Tell(const std::function<void(const std::string&)>& to, const std::string& text) {
    if (to)
        to(text);
}

bool OpenPort(CMidiDevice& device, const std::string& name, const OpenDevicesReport& report) {
    // An empty name counts as success without touching the device.
    if (name.empty() || device.OpenByName(name))
        return true;
    Tell(report.error, Format("Can't open device \"%s\", error: %s\n", name.c_str(),
                              device.GetLastErrorText().c_str()));
    return false;
}

} // namespace

bool OpenDevices(CMidiInDevice& in, CMidiOutDevice& out, const MidiSettings& settings,
                 const OpenDevicesReport& report) {
    // Closing comes first because the buffer settings are taken when a device is opened.
    CloseDevices(in, out);
    in.bufferSize = settings.midiInBufSize;
    in.bufferCount = settings.midiInBufNumber;
    Tell(report.status, "Opening Midi Input device");
    bool ok = OpenPort(in, settings.midiInDevice, report);
    out.bufferSize = settings.midiOutBufSize;
    out.bufferCount = settings.midiOutBufNumber;
    out.bufferDelay = settings.midiOutBufDelay;
    out.sysexDelay = settings.midiOutSyxDelay;
    Tell(report.status, "Opening Midi Output device");
    // OpenPort stands left of the && so that the output is tried even when the input failed.
    ok = OpenPort(out, settings.midiOutDevice, report) && ok;
    Tell(report.status, "");
    return ok;
}

bool CloseDevices(CMidiInDevice& in, CMidiOutDevice& out) {
    if (in.IsOpen())
        in.Close();
    if (out.IsOpen())
        out.Close();
    return true;
}
