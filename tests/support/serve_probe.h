// Test support: the live preview as its tests look at it: how a project is
// watched, and a served file read as the server reads it.
#pragma once

#include "common/text.h"

// Whether the platform's notifications are running: only then does a wait
// for them answer true (the wait takes nothing, a moment after the start).
bool WatchingByNotifications();

// The file that the request path names, through ServedFilePath,
// OpenServedFile and ReadOpenFile, whatever its size.
bool ReadServedFile(const Text& folder, const Text& realFolder, const Text& requestPath,
                    Text& bytes);
