#pragma once

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/MidiSettings.h"

#include <functional>
#include <string>

// Where OpenDevices reports: status texts while it works, and error messages.
struct OpenDevicesReport {
    std::function<void(const std::string&)> status;
    std::function<void(const std::string&)> error;
};

// Closes both devices and opens them again from the settings; an empty port name leaves that
// device closed. False when a named port could not be opened (reported once per device).
bool OpenDevices(CMidiInDevice& in, CMidiOutDevice& out, const MidiSettings& settings,
                 const OpenDevicesReport& report = {});
bool CloseDevices(CMidiInDevice& in, CMidiOutDevice& out);
