#include "infra/handle.h"
#include "model/comports.h"

#include <windows.h>

#include "infra/textutil.h"

ComPortState ProbeComPort(int port)
{
    if (port < kFirstComPort || port > kLastComPort) return ComPortMissing;
    char name[8];
    FormatText(name, sizeof name, "COM%d", port);
    FileHandle handle(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (handle) return ComPortAvailable;
    // Windows refuses a port that another program holds open with access denied; a sharing
    // violation says the same of a port that is held.
    DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? ComPortInUse : ComPortMissing;
}

bool IsComPortAvailable()
{
    for (int port = kFirstComPort; port <= kLastComPort; ++port)
        if (ProbeComPort(port) == ComPortAvailable) return true;
    return false;
}
