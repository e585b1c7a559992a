#pragma once

#include "midi/MidiPort.h"

#include <memory>

class CVirtualPort;

// The in-process ports added to it (midi/virtual/VirtualPort.h), in both directions in the
// order they were added. It reaches no system, so it always lists them.
class IVirtualBackend : public IMidiBackend {
public:
    virtual void AddPort(std::shared_ptr<CVirtualPort> port) = 0;
};
std::shared_ptr<IVirtualBackend> CreateVirtualBackend();
