#include "infra/filecopy.h"

#include "infra/notbuilt.h"

void CopyDriver() { LogNotBuilt("CopyDriver"); }
