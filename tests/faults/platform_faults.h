// tests/faults/platform_faults.h -- a third implementation of
// common/platform.h, for tests only: the POSIX layer underneath, with the
// N-th call of a named operation made to fail. Linked into
// pagloom_fault_tests instead of common/platform_posix.cpp; the program
// itself keeps its two implementations and no function pointers.
#pragma once

#include "common/platform.h"

struct PlatformFaults {
    // Which call fails, counted from 1 since the last ResetFaults; 0: none.
    long long FailOpenAt = 0;   // PlatformOpenForWriting refuses the file
    long long FailWriteAt = 0;  // PlatformWriteAt writes half its bytes, then fails
    bool DiskFull = false;      // with FailWriteAt: every later write fails too, writing nothing
    long long FailCloseAt = 0;  // PlatformClose closes the file and reports a failure
    long long FailReadAt = 0;   // ReadFileBytes cannot open the file
    // How many calls there were.
    long long Opens = 0;
    long long Writes = 0;
    long long Closes = 0;
    long long Reads = 0;
};

extern PlatformFaults Faults;

// No fault, counters at zero.
void ResetFaults();
