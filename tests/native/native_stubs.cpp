// Native stand-ins for the Win32-backed functions that the portable sources call.

#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/textutil.h"

void QueryWindowsDirectory(char* buf, unsigned size) { CopyText(buf, size, "/tmp"); }

int ShowSystemMessageBox(void*, const char*, const char*, unsigned) { return kIdOk; }
