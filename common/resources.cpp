// common/resources.cpp -- copying embedded resources out into files.
#include "common/resources.h"

#include "common/output_file.h"
#include "common/platform.h"

bool ExtractResource(const Text& name, const Text& path) {
    Text bytes;
    if (!LoadEmbeddedResource(name, bytes)) return false;
    return WriteWholeFile(path, bytes);
}
