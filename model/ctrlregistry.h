#pragma once
// The registry questions about the controllers: a value of one controller's subkey, whether the
// controller software starts with Windows, the COM port of the serial link, and what the driver
// reported at its last start. They ask the one controller info object and the type table which
// keys to read, and read them through the registry access layer.

#include <windows.h>

// On Windows NT, the text value name of controller index's subkey below RegSoft into out (255
// characters and the zero); true and out untouched for a passive controller; false off NT, for
// an index outside 0 to 3, a blank name or no out.
BOOL RegGetCtrlValue(int index, const char* name, char* out);
// 1 when the current controller's software starts with Windows, else 0.
int RegGetAutostart();
// The COM port 1 to 4 of the serial link on the Windows 95 family, else 0.
int RegGetSIO();
// The driver's start report of the current controller as a message in out (255 characters and
// the zero): true with out empty when there is no report; false with out empty for a report
// that names no known error, on the Windows 95 family (out untouched) or without out.
BOOL RegGetErrorMsg(char* out);

// True when path below root is one of the product's own keys, or below one: the software root
// and the controllers' software key, the drivers' service keys and the load service, their event
// log entries, the uninstall entry, the PC Card database entry and the device class key of the
// product (all below HKEY_LOCAL_MACHINE). The key class repairs the access list of these only.
bool IsProductKey(HKEY root, const char* path);
