// common/platform.h -- everything pagloom needs from the operating system.
// Implemented twice: platform_win32.cpp and platform_posix.cpp. Nothing else
// in the program includes a system header.
//
// Paths are texts in the program's code page and keep their backslashes; the
// POSIX side turns "\" into "/" when it hands a path to the system. On
// Windows that code page is the system's, or UTF-8 while UseUtf8Names holds.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text.h"

using WindowHandle = void*;

// The identity of a file on its volume (device and inode, or volume serial
// and file index), so that two texts naming one file are known to be one.
struct FileIdentity {
    uint64_t Volume = 0;
    uint64_t Index = 0;
    bool Known = false;
};
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// An output file: a page, a redirect page, index.html or an extracted
// resource. It counts as open from OpenOutputFile to CloseOutputFile, also
// when the platform refused it; Refused or Failed then says so. Written bytes
// are gathered in Pending and handed to the platform in large pieces.
struct OutputFile {
    intptr_t Handle = -1;
    bool CountsOpen = false;
    bool Failed = false;  // refused at open, or a write or the close failed
    Text Path;            // as handed to the platform
    // The gathering room: the first PendingUsed bytes are waiting to be
    // written; PendingRoom more fit after them (0 while the file takes no
    // bytes, closed or failed).
    Text Pending;
    size_t PendingUsed = 0;
    size_t PendingRoom = 0;
    long long Written = 0;
    FileIdentity Identity;
    long long LengthAtOpen = 0;  // what the file held when it was opened
    bool Regular = false;        // a regular file, not a device or a pipe
};

// Opens for writing only, unshared, created when missing; the file ends up
// holding exactly the bytes written to it. False when the platform refused.
bool PlatformOpenOutput(const Text& path, OutputFile& file);
bool PlatformWriteOutput(OutputFile& file, const char* bytes, size_t count);
// Sets the file's length to the bytes written (0 after a failure) and closes.
bool PlatformCloseOutput(OutputFile& file);

// Reads the whole of an existing file: opened unshared for reading and
// writing, retried read-only; a missing file is never created. False when it
// cannot be opened at all; the text is then left as it was.
bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity = nullptr);
// Opens unshared for reading and writing, created when missing, and makes
// the bytes its whole content (used for extracted resources).
bool WriteWholeFile(const Text& path, const Text& bytes);

bool PathExists(const Text& path);
Text FirstFileMatch(const Text& pathPattern);
std::vector<Text> ListFiles(const Text& pathPattern);
// Names packed one after another in one text: name i ends at Ends[i] and
// begins where name i - 1 ends (at 0 for the first). A folder of 60,000
// pictures is then two allocations, not 60,000.
struct NameList {
    Text Bytes;
    std::vector<uint32_t> Ends;
};
inline size_t NameCount(const NameList& names) {
    return names.Ends.size();
}
inline TextView NameAt(const NameList& names, size_t i) {
    const size_t begin = i == 0 ? 0 : names.Ends[i - 1];
    return TextView(names.Bytes).substr(begin, names.Ends[i] - begin);
}
inline void AddName(NameList& names, TextView name) {
    names.Bytes.append(name);
    names.Ends.push_back(static_cast<uint32_t>(names.Bytes.size()));
}

// The file names of a folder that a pattern may match (regular, not hidden),
// in the order in which the file system lists them; false for no folder.
bool ListFolderNames(const Text& folder, NameList& names, FileIdentity* identity = nullptr);
bool ListFolder(const Text& folder, std::vector<Text>& names, FileIdentity* identity = nullptr);
// The identity of an existing folder; false when there is none.
bool FolderIdentity(const Text& folder, FileIdentity& identity);
// Wildcard match of one file name, by the platform's rules ("*", "?",
// letter case ignored, a final ".*" also matching a name without extension).
bool MatchesPattern(TextView name, TextView pattern);

// Creates one folder. True when it was created or is a folder already.
bool MakeFolder(const Text& path);
// Deletes a file; folders, hidden and system files are never deleted.
bool RemoveFile(const Text& path);

// Windows converts names and paths (and message texts) to UTF-16 with the
// system code page; told to, with UTF-8 instead, which a build of a UTF-8
// script does while it runs. Elsewhere names are bytes and nothing changes.
void UseUtf8Names(bool utf8);
// A path in the system code page, as the program holds what Windows gives
// it (the command line, the dialogs), held in UTF-8; the same text elsewhere.
Text PathInUtf8(const Text& systemPath);

Text UpperCase(const Text& text);
Text ExeFolder();
Text CurrentFolder();
// A path as the platform is handed it, for the texts of problems.
Text PlatformPathText(const Text& path);

// Message boxes: the Win32 flag values, passed through unchanged.
constexpr unsigned MessageOk = 0x0;
constexpr unsigned MessageYesNo = 0x4;
constexpr unsigned MessageIconError = 0x10;
constexpr unsigned MessageIconQuestion = 0x20;
constexpr unsigned MessageIconWarning = 0x30;
constexpr unsigned MessageIconInformation = 0x40;
constexpr unsigned MessageDefaultSecond = 0x100;  // the second button answers Enter
constexpr unsigned MessageTaskModal = 0x2000;
constexpr int MessageAnswerOk = 1;
constexpr int MessageAnswerYes = 6;
constexpr int MessageAnswerNo = 7;
// A message box with the caption "pagloom"; gives the button chosen.
int ShowMessage(WindowHandle owner, const Text& text, unsigned flags);

// The file dialogs' flag values.
constexpr unsigned DialogFileMustExist = 0x1000;
constexpr unsigned DialogCreatePrompt = 0x2000;
struct DialogFilter {
    Text Name;
    Text Pattern;
};
struct FileDialogRequest {
    WindowHandle Owner = nullptr;
    int OffsetX = 0;
    int OffsetY = 0;
    Text Title;
    Text InitialFolder;
    std::vector<DialogFilter> Filter;
    Text InitialName;
    Text DefaultExtension;
    unsigned Flags = 0;
};
// The chosen full path, or empty text when the user cancelled.
Text OpenFileDialog(const FileDialogRequest& request);
Text SaveFileDialog(const FileDialogRequest& request);

// Hands a document to the program the system opens it with; returns at once.
void OpenWithSystemViewer(const Text& path);

// The bytes of an embedded raw-data resource, looked up by its name.
bool LoadEmbeddedResource(const Text& name, Text& bytes);

#ifdef _WIN32
// A UTF-16 text from the system (the command line) as a program text,
// converted as names are (with the system code page outside a build).
Text TextFromWide(const std::wstring& wide);
#endif
