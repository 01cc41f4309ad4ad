// common/output_file.h -- the build's output files (pages, redirect pages,
// index.html) and extracted resources, written in large pieces over the
// platform's file verbs.
#pragma once

#include <cstring>

#include "common/platform.h"

// An output file counts as open from OpenOutputFile to CloseOutputFile, also
// when the platform refused it; Failed then says so. Written bytes are
// gathered in Pending and handed to the platform in large pieces.
struct OutputFile {
    PlatformFile File;
    bool CountsOpen = false;
    bool Failed = false;  // refused at open, or a write or the close failed
    Text Path;            // as the program names it
    // The gathering room: the first PendingUsed bytes are waiting to be
    // written; PendingRoom more fit after them (0 while the file takes no
    // bytes, closed or failed).
    Text Pending;
    size_t PendingUsed = 0;
    size_t PendingRoom = 0;
    long long Written = 0;  // handed to the platform so far
    // True while every byte handed over equals the file's own byte at that
    // place: those bytes are not written, so that a file built again with
    // the same bytes keeps its modification time. Existing is the room the
    // file's bytes are read into for the comparison.
    bool SameSoFar = false;
    Text Existing;
    // Set after the open: every byte stays gathered until the close, so that
    // the whole text can be looked at first (GatheredBytes).
    bool HeldUntilClose = false;
    // Set after the open: the close keeps the time of the file's last change
    // in ChangeTime, or 0 when the system tells it only of the path.
    bool KeepsChangeTime = false;
    long long ChangeTime = 0;
};

// Opens an output file (created when missing, unshared; its old bytes are
// replaced by those written, and a file that already holds exactly those
// bytes is not written at all). The file counts as open afterwards even when
// the platform refused it; false then.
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
// The bytes gathered and not yet handed to the platform: a file held until
// its close, the whole of what was written to it.
inline TextView GatheredBytes(const OutputFile& file) {
    return TextView(file.Pending.data(), file.PendingUsed);
}
// Hands the first `count` gathered bytes of a file held until its close to
// the platform, as a flush would, and keeps the rest gathered.
void HandOverGathered(OutputFile& file, size_t count);
// Closes the file, which then holds exactly the bytes written, or nothing
// after a failure. True when every byte written reached it (and also when
// the file did not count as open: closing it then does nothing).
bool CloseOutputFile(OutputFile& file);

// Makes the bytes the file's whole content (used for extracted resources).
bool WriteWholeFile(const Text& path, const Text& bytes);
// Writes the program's raw-data resource's bytes, every one as it is, as
// the whole content of the file. False when there is no such resource
// (nothing is written then) or when the file could not be opened or
// written.
bool ExtractResource(const Text& name, const Text& path);
