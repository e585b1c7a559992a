/*
 * Creates the backends in listing order and gives both port lists the same set of them.
 */
#include "midi/SystemPorts.h"

#include "midi/alsa/AlsaBackend.h"
#include "midi/jack/JackBackend.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"

namespace {

std::vector<std::shared_ptr<IMidiBackend>> Backends(std::shared_ptr<CSimulatedMmt8Port> device) {
    auto simulated = CreateVirtualBackend();
    device->SetPaced(true);
    simulated->AddPort(std::move(device));
    return {CreateAlsaBackend(), CreateJackBackend(), simulated};
}

} // namespace

// The header's member order matters here: the device must exist before Backends shares it, and the
// backends before the lists.
CMidiSystem::CMidiSystem()
    : simulated(std::make_shared<CSimulatedMmt8Port>()), backends(Backends(simulated)),
      inputs(MidiDirection::Input, backends), outputs(MidiDirection::Output, backends) {}

CMidiSystem::~CMidiSystem() = default;
