// Test support: how a served project is being watched.
#pragma once

// Whether the platform's notifications are running: only then does a wait
// for them answer true (the wait takes nothing, a moment after the start).
bool WatchingByNotifications();
