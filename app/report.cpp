// The controller information report (dialog 130). Not built yet.
#include "app/pages.h"

#include "infra/notbuilt.h"

int ShowControllerReport(HWND, int, bool) { LogNotBuilt("ShowControllerReport"); return 1; }
void AppendMissingControllerReport(int) { LogNotBuilt("AppendMissingControllerReport"); }
