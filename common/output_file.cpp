// common/output_file.cpp -- output files gather their bytes in memory and
// hand them to the platform in large pieces: one system call per line would
// cost more than the build itself.
#include "common/output_file.h"

#include <algorithm>

namespace {

// Bytes are handed to the platform once this many are gathered; a file's
// room starts small and grows as needed, so that a short redirect page needs
// little memory.
constexpr size_t kFlushSize = 256 * 1024;
constexpr size_t kFirstRoom = 4096;

bool TakesBytes(const OutputFile& file) {
    return file.CountsOpen && !file.Failed;
}

// The room ends where the gathered bytes reach the flush size, or where the
// gathering room ends for a file held until it is closed.
void SetRoom(OutputFile& file) {
    const size_t limit =
        file.HeldUntilClose ? file.Pending.size() : std::min(file.Pending.size(), kFlushSize);
    file.PendingRoom = TakesBytes(file) && limit > file.PendingUsed ? limit - file.PendingUsed : 0;
}

// True when the file already holds these bytes where they go; read in
// pieces of at most the flush size, so that a huge page needs no second
// copy of itself.
bool HoldsAlready(OutputFile& file, const char* bytes, size_t count) {
    const long long end = file.Written + static_cast<long long>(count);
    if (end > file.File.LengthAtOpen) return false;
    if (file.Existing.size() < std::min(count, kFlushSize)) {
        file.Existing.resize(std::min(count, kFlushSize));
    }
    for (size_t done = 0; done < count;) {
        const size_t piece = std::min(count - done, kFlushSize);
        const long long at = file.Written + static_cast<long long>(done);
        if (!PlatformReadAt(file.File, at, file.Existing.data(), piece)) return false;
        if (std::memcmp(file.Existing.data(), bytes + done, piece) != 0) return false;
        done += piece;
    }
    return true;
}

void HandOver(OutputFile& file, const char* bytes, size_t count) {
    if (count == 0 || file.Failed) return;
    if (file.SameSoFar && HoldsAlready(file, bytes, count)) {
        file.Written += static_cast<long long>(count);
        return;
    }
    file.SameSoFar = false;
    if (PlatformWriteAt(file.File, file.Written, bytes, count)) {
        file.Written += static_cast<long long>(count);
    } else {
        file.Failed = true;
    }
}

// A file whose write failed is cut to nothing, so that it never looks
// complete; otherwise the old tail beyond the new bytes is cut off. The
// bytes were written from the start of the file, so a file that held no
// more than them when it was opened needs no cut: a new page, or a page
// built again with the same length, costs no further system call.
bool SetFinalLength(OutputFile& file) {
    if (!file.File.Regular) return true;
    if (!file.Failed && file.File.LengthAtOpen <= file.Written) return true;
    return PlatformSetLength(file.File, file.Failed ? 0 : file.Written);
}

void FlushPending(OutputFile& file) {
    HandOver(file, file.Pending.data(), file.PendingUsed);
    file.PendingUsed = 0;
    SetRoom(file);
}

}  // namespace

// The record's gathering room and path text are kept, so that a page file
// that is opened again and again (the build's PageFile) allocates them only
// once.
bool OpenOutputFile(const Text& path, OutputFile& file) {
    if (file.CountsOpen) CloseOutputFile(file);
    Text pending = std::move(file.Pending);
    Text kept = std::move(file.Path);
    Text existing = std::move(file.Existing);
    file = OutputFile();
    file.Pending = std::move(pending);
    file.Path = std::move(kept);
    file.Existing = std::move(existing);
    file.Path.assign(path);
    file.CountsOpen = true;
    const bool opened = PlatformOpenForWriting(path, file.File);
    if (!opened) file.Failed = true;
    // Only a regular file that holds bytes can hold those of this build.
    file.SameSoFar =
        opened && file.File.Regular && file.File.Readable && file.File.LengthAtOpen > 0;
    SetRoom(file);
    return opened;
}

// The bytes are gathered, the room grown for them when needed, and handed
// over once the flush size is reached: a piece longer than that goes in
// one write with what was gathered before it.
void WriteBytesBeyondRoom(OutputFile& file, TextView text) {
    if (!TakesBytes(file)) return;
    const size_t needed = file.PendingUsed + text.size();
    if (needed > file.Pending.size()) {
        size_t grown = std::max(kFirstRoom, file.Pending.size());
        while (grown < needed)
            grown *= 2;
        file.Pending.resize(grown);
    }
    std::memcpy(file.Pending.data() + file.PendingUsed, text.data(), text.size());
    file.PendingUsed = needed;
    if (file.PendingUsed >= kFlushSize && !file.HeldUntilClose) {
        FlushPending(file);
    } else {
        SetRoom(file);
    }
}

void HandOverGathered(OutputFile& file, size_t count) {
    if (!TakesBytes(file)) return;
    count = std::min(count, file.PendingUsed);
    HandOver(file, file.Pending.data(), count);
    std::memmove(file.Pending.data(), file.Pending.data() + count, file.PendingUsed - count);
    file.PendingUsed -= count;
    SetRoom(file);
}

bool CloseOutputFile(OutputFile& file) {
    if (!file.CountsOpen) return true;
    FlushPending(file);
    if (file.File.Handle != -1) {
        if (!SetFinalLength(file)) file.Failed = true;
        file.ChangeTime = 0;
        if (file.KeepsChangeTime) PlatformChangeTime(file.File, file.ChangeTime);
        if (!PlatformClose(file.File)) file.Failed = true;
    }
    const bool complete = !file.Failed;
    file.CountsOpen = false;
    file.PendingUsed = 0;
    file.PendingRoom = 0;
    return complete;
}

bool WriteWholeFile(const Text& path, const Text& bytes) {
    OutputFile file;
    OpenOutputFile(path, file);
    WriteBytes(file, bytes);
    return CloseOutputFile(file);
}

bool ExtractResource(const Text& name, const Text& path) {
    Text bytes;
    if (!LoadEmbeddedResource(name, bytes)) return false;
    return WriteWholeFile(path, bytes);
}
