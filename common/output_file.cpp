// common/output_file.cpp -- output files gather their bytes in memory and
// hand them to the platform in large pieces: one system call per line would
// cost more than the build itself.
#include "common/output_file.h"

namespace {

constexpr size_t kFlushSize = 256 * 1024;

void FlushPending(OutputFile& file) {
    if (file.Pending.empty()) return;
    if (!file.Failed && !PlatformWriteOutput(file, file.Pending.data(), file.Pending.size())) {
        file.Failed = true;
    }
    file.Pending.clear();
}

}  // namespace

// The record's gathering buffer is kept, emptied, so that a page file that
// is opened again and again (the build's PageFile) grows it only once.
bool OpenOutputFile(const Text& path, OutputFile& file) {
    if (file.CountsOpen) CloseOutputFile(file);
    Text pending = std::move(file.Pending);
    pending.clear();
    file = OutputFile();
    file.Pending = std::move(pending);
    file.Path = path;
    file.CountsOpen = true;
    if (!PlatformOpenOutput(path, file)) {
        file.Failed = true;
        return false;
    }
    return true;
}

void WriteBytes(OutputFile& file, TextView text) {
    if (!file.CountsOpen || file.Failed) return;
    file.Pending.append(text);
    if (file.Pending.size() >= kFlushSize) FlushPending(file);
}

void WriteLine(OutputFile& file, TextView text) {
    if (!file.CountsOpen || file.Failed) return;
    file.Pending.append(text);
    file.Pending.append("\r\n");
    if (file.Pending.size() >= kFlushSize) FlushPending(file);
}

bool CloseOutputFile(OutputFile& file) {
    if (!file.CountsOpen) return true;
    FlushPending(file);
    if (file.Handle != -1 && !PlatformCloseOutput(file)) file.Failed = true;
    const bool complete = !file.Failed;
    file.CountsOpen = false;
    file.Handle = -1;
    file.Pending.clear();
    return complete;
}
