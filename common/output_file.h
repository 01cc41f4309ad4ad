// common/output_file.h -- writing pages and other output files line by line.
#pragma once

#include <cstring>

#include "common/platform.h"

// Opens an output file (created when missing, emptied, unshared). The file
// counts as open afterwards even when the platform refused it; false then.
bool OpenOutputFile(const Text& path, OutputFile& file);
// Writes bytes that do not fit in the gathering room, or that a file not
// open or failed drops (output_file.cpp).
void WriteBytesBeyondRoom(OutputFile& file, TextView text);
// Writes the text exactly, with no line end. Nothing happens when the file
// is not open or has failed. A page is written in hundreds of small pieces,
// so the common case, a piece that fits in the room, is a copy.
inline void WriteBytes(OutputFile& file, TextView text) {
    if (text.size() > file.PendingRoom) {
        WriteBytesBeyondRoom(file, text);
        return;
    }
    if (text.empty()) return;
    std::memcpy(file.Pending.data() + file.PendingUsed, text.data(), text.size());
    file.PendingUsed += text.size();
    file.PendingRoom -= text.size();
}
// Writes the text and CR LF.
inline void WriteLine(OutputFile& file, TextView text) {
    WriteBytes(file, text);
    WriteBytes(file, "\r\n");
}
// Closes the file. True when every byte written reached it (and also when
// the file did not count as open: closing it then does nothing).
bool CloseOutputFile(OutputFile& file);
