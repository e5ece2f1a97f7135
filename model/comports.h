#pragma once
// The serial ports COM1 to COM4, as the serial link's pages and the controller check see them: a
// port is tried by opening it for reading and writing without sharing and closing it again.

// What opening a port answered.
enum ComPortState {
    ComPortAvailable,   // it opened (and was closed again at once)
    ComPortInUse,       // access denied: another program holds it
    ComPortMissing      // any other failure: no such port
};

const int kFirstComPort = 1;
const int kLastComPort = 4;

// Tries port (1 to 4) by its name "COM1" to "COM4". A number outside 1..4 is missing.
ComPortState ProbeComPort(int port);
// True when one of COM1 to COM4 opens, tried in this order; stops at the first that does.
bool IsComPortAvailable();
