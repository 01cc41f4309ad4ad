// shell/embedded_resources.h -- the resources the program carries.
#pragma once

#include "common/platform.h"

bool ExtractResource(const Text& name, const Text& path);
