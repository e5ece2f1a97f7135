#pragma once
// The controllers that the stand-in libraries find on this machine: those the setup has
// configured in the registry, replaced or added to by the simulation file's [Slot0]..[Slot3]
// sections (rules: standins/README.md).

#include <cstdint>
#include <string>

namespace zevsim {

const int kNumSlots = 4;

struct Controller {
    bool present = false;
    int32_t type = 0;
    int32_t ioBase = 0;
    int32_t irq = 0;
    bool disabled = false;
    bool hasParams = false;
    // The parameter list: name, NUL, value, NUL, ..., ended by an empty name (a final NUL).
    std::string params;
};

// Fills slots 0..3 from the registry and the simulation file.
void FindControllers(Controller (&slots)[kNumSlots]);

// Type id of a type's key name ("R3pci" -> 36), compared without case; 0 when unknown.
int32_t TypeIdOfKeyName(const char* keyName);
// Number of a D-channel protocol name ("NI1" -> 3), compared without case; -1 when unknown.
int ProtocolNumberOfName(const char* name);

}  // namespace zevsim
