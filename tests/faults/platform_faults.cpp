// tests/faults/platform_faults.cpp -- the POSIX layer with faults injected
// at its file operations (SQLite's test_syscall idea, done at link time).
// The real operations are compiled here under other names; the names of
// common/platform.h then count their calls and fail the chosen one.
#include "tests/faults/platform_faults.h"

#define PlatformOpenForWriting PosixRealOpenForWriting
#define PlatformWriteAt PosixRealWriteAt
#define PlatformClose PosixRealClose
#define ReadFileBytes PosixRealReadFileBytes
#include "common/platform_posix.cpp"
#undef PlatformOpenForWriting
#undef PlatformWriteAt
#undef PlatformClose
#undef ReadFileBytes

PlatformFaults Faults;

void ResetFaults() {
    Faults = PlatformFaults();
}

bool PlatformOpenForWriting(const Text& path, PlatformFile& file) {
    if (++Faults.Opens == Faults.FailOpenAt) return false;
    return PosixRealOpenForWriting(path, file);
}

// A full disk takes what fits of one write and refuses the rest; after
// that, nothing fits.
bool PlatformWriteAt(PlatformFile& file, long long offset, const char* bytes, size_t count) {
    ++Faults.Writes;
    if (Faults.FailWriteAt != 0 && Faults.Writes == Faults.FailWriteAt) {
        PosixRealWriteAt(file, offset, bytes, count / 2);
        return false;
    }
    if (Faults.DiskFull && Faults.FailWriteAt != 0 && Faults.Writes > Faults.FailWriteAt) {
        return false;
    }
    return PosixRealWriteAt(file, offset, bytes, count);
}

bool PlatformClose(PlatformFile& file) {
    const bool closed = PosixRealClose(file);
    if (++Faults.Closes == Faults.FailCloseAt) return false;
    return closed;
}

bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity) {
    if (++Faults.Reads == Faults.FailReadAt) return false;
    return PosixRealReadFileBytes(path, bytes, identity);
}
