#include "support/watch_probe.h"

#include <vector>

#include "common/platform.h"

bool WatchingByNotifications() {
    std::vector<Text> changed;
    return WaitForNotifications(0, changed);
}
