// common/resources.h -- copying the program's embedded resources out into
// files.
#pragma once

#include "common/text.h"

// Writes the raw-data resource's bytes, every one as it is, as the whole
// content of the file. False when there is no such resource (nothing is
// written then) or when the file could not be opened or written.
bool ExtractResource(const Text& name, const Text& path);
