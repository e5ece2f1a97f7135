#pragma once
// The file copy engine: the protocol variant of a passive controller's driver.

// Copies the driver of the current controller's protocol over the installed one.
void CopyDriver();
