// common/platform_path_posix.h -- a program path as the POSIX system is
// handed it, shared by the POSIX platform files alone: the program keeps
// its backslashes, the system is given "/".
#pragma once

#ifndef _WIN32

#include <algorithm>

#include "common/text.h"

inline Text PosixOsPath(const Text& path) {
    Text osPath = path;
    std::replace(osPath.begin(), osPath.end(), '\\', '/');
    return osPath;
}

#endif  // !_WIN32
