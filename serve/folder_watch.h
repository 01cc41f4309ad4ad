// serve/folder_watch.h -- watching a served project for changes: the
// platform's notifications, or polling where there are none.
#pragma once

#include <vector>

#include "common/text.h"

// Starts watching the files named of the folder and the whole trees of the
// subfolders named (which need not exist yet); the folder in UTF-8. Polls
// when asked to or when the platform has no notifications for it. False
// when the folder cannot even be listed.
bool StartWatching(const Text& folder, const std::vector<Text>& files,
                   const std::vector<Text>& trees, bool byPolling);
// Waits at most the milliseconds (no limit when negative) for changes and
// adds the relative path of each, "/" between its names; an empty path
// stands for changes that could not be named. With 0 it gives what has
// changed by now. False once interrupted.
bool WaitForChanges(int milliseconds, std::vector<Text>& changed);
// Makes the waiting WaitForChanges return false, and every later one; from
// any thread.
void InterruptWatching();
void StopWatching();
