// The line-side pages: protocol, line type, I/O address and interrupt, SPID and directory number,
// COM port. Not built yet: each page logs so and passes on in the direction of travel.
#include "app/pages.h"

#include "infra/notbuilt.h"

int GetProtocol(HWND, int entry, int) { LogNotBuilt("GetProtocol"); return entry; }
int GetServerProtocol(HWND, int entry) { LogNotBuilt("GetServerProtocol"); return entry; }
int GetIoAndIrq(HWND, int entry) { LogNotBuilt("GetIoAndIrq"); return entry; }
int GetSpidAndDn(HWND, int entry) { LogNotBuilt("GetSpidAndDn"); return entry; }
int GetSIO(HWND) { LogNotBuilt("GetSIO"); return 1; }
bool IsComPortAvailable() { LogNotBuilt("IsComPortAvailable"); return false; }
