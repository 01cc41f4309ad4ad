// tests/faults/platform_faults.cpp -- the POSIX layer with faults injected
// at its file operations (SQLite's test_syscall idea, done at link time).
// The real operations are compiled here under other names; the names of
// common/platform.h then count their calls and fail the chosen one.
#include "tests/faults/platform_faults.h"

#define PlatformOpenOutput PosixRealOpenOutput
#define PlatformWriteOutput PosixRealWriteOutput
#define PlatformCloseOutput PosixRealCloseOutput
#define ReadFileBytes PosixRealReadFileBytes
#include "common/platform_posix.cpp"
#undef PlatformOpenOutput
#undef PlatformWriteOutput
#undef PlatformCloseOutput
#undef ReadFileBytes

PlatformFaults Faults;

void ResetFaults() {
    Faults = PlatformFaults();
}

bool PlatformOpenOutput(const Text& path, OutputFile& file) {
    if (++Faults.Opens == Faults.FailOpenAt) {
        file.Path = PosixOsPath(path);
        return false;
    }
    return PosixRealOpenOutput(path, file);
}

// A full disk takes what fits of one write and refuses the rest; after
// that, nothing fits.
bool PlatformWriteOutput(OutputFile& file, const char* bytes, size_t count) {
    ++Faults.Writes;
    if (Faults.FailWriteAt != 0 && Faults.Writes == Faults.FailWriteAt) {
        PosixRealWriteOutput(file, bytes, count / 2);
        return false;
    }
    if (Faults.DiskFull && Faults.FailWriteAt != 0 && Faults.Writes > Faults.FailWriteAt) {
        return false;
    }
    return PosixRealWriteOutput(file, bytes, count);
}

bool PlatformCloseOutput(OutputFile& file) {
    const bool closed = PosixRealCloseOutput(file);
    if (++Faults.Closes == Faults.FailCloseAt) return false;
    return closed;
}

bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity) {
    if (++Faults.Reads == Faults.FailReadAt) return false;
    return PosixRealReadFileBytes(path, bytes, identity);
}
