/*
 * Writes one debug log line naming the step, then returns normally.
 */
#include "infra/notbuilt.h"

#include "infra/debugfile.h"

void LogNotBuilt(const char* step) { DebugLog().PrintLine("%s: not built yet", step); }
