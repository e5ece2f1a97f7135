#pragma once
// The parameter list of a configured controller, as the configuration library hands it over:
// texts alternating name and value, each ending in a NUL; an empty name ends the list. The
// setup reads the D-channel protocol, the SPIDs and the directory numbers from it. Free of
// Win32, so that it also builds natively.

#include <cstddef>

// The texts of one controller's parameters that the setup keeps. Each field is set only when
// the list names it; a value longer than its field is cut to it.
struct ControllerParameters {
    static constexpr size_t kTextSize = 255;
    bool hasProtocol = false;
    int protocol = 0;
    bool hasSPID = false, hasSPID2 = false, hasDN = false, hasDN2 = false;
    char SPID[kTextSize] = {};
    char SPID2[kTextSize] = {};
    char DN[kTextSize] = {};
    char DN2[kTextSize] = {};
};

// The protocol number of a ":PROTOCOL" value ("DSS1 0", "NI1 3"): its last character when that
// is a digit 0 to 7 standing on its own; 16 (no protocol) otherwise. A digit that ends the
// protocol's name ("DSS1", "1TR6") is no number: read as one, "DSS1" would become CT1.
int ProtocolOfParameter(const char* value);

// Walks the list (null: nothing) and fills out from the names that hold a colon and contain
// ":PROTOCOL", ":SPID2", ":SPID", ":DN2" or ":DN", tested in this order (":SPID" is part of
// ":SPID2"); other names are passed over. A later name of the same kind wins.
void ReadParameterList(const char* list, ControllerParameters* out);
