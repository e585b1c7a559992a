#pragma once

// The program's MIDI ports: the ALSA sequencer's, then JACK's, then the simulated MMT-8.

#include "midi/MidiPort.h"

#include <memory>
#include <vector>

class CSimulatedMmt8Port;

class CMidiSystem {
public:
    CMidiSystem();
    ~CMidiSystem();

    CMidiPortList& Inputs() { return inputs; }
    CMidiPortList& Outputs() { return outputs; }
    CSimulatedMmt8Port& Simulated() { return *simulated; }

private:
    std::shared_ptr<CSimulatedMmt8Port> simulated;
    std::vector<std::shared_ptr<IMidiBackend>> backends;
    CMidiPortList inputs;
    CMidiPortList outputs;
};
