#include "support/serve_probe.h"

#include <vector>

#include "common/platform.h"
#include "serve/served_files.h"

bool WatchingByNotifications() {
    std::vector<Text> changed;
    return WaitForNotifications(0, changed);
}

bool ReadServedFile(const Text& folder, const Text& realFolder, const Text& requestPath,
                    Text& bytes) {
    SharedFile file;
    Text path;
    if (!ServedFilePath(folder, requestPath, path) || !OpenServedFile(realFolder, path, file))
        return false;
    const bool read = ReadOpenFile(file, file.Size, bytes);
    CloseSharedFile(file);
    return read;
}
