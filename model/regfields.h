#pragma once
// Registry texts and key paths for the fixed text fields of the controller model. The registry
// access layer hands texts of up to 255 characters; many fields hold only 254 (char[255]).
// A text is read into a buffer of the layer's full size and taken into its field only when it
// fits whole: a cut name would name another file or key.

#include <cstddef>

#include "registry/keypath.h"

// The text value name of the key path into field (fieldSize bytes). A missing value gives the
// empty text and true; a text that does not fit gives the empty field, a log line and false.
bool ReadTextField(const char* path, const char* name, char* field, size_t fieldSize);

// The software key whose manufacturer value holds data (RegGetSoftPath) into field. False,
// with field empty, when none is found or its path does not fit (logged).
bool FindSoftPathField(char* field, size_t fieldSize, const char* data);
