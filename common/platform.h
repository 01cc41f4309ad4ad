// common/platform.h -- the operating system's verbs as pagloom uses them:
// files opened, read, written, cut and closed; folders listed, made and
// identified; names matched and upper-cased; message boxes, file dialogs and
// the system's viewer; the program's embedded resources; and, for the
// console programs alone, the publish's files and child programs and the
// live preview's notifications, shared files and sockets. Each has a Win32
// and a POSIX implementation with the same contract: platform_win32.cpp and
// platform_posix.cpp, the publish's platform_process_*.cpp and the
// preview's platform_preview_*.cpp, which the window program does not link.
// What pagloom builds on these verbs (buffered output, listings, name
// matching) lives in portable files. Beside these files (and
// platform_text_win32.h, the conversions the Win32 ones share) only the
// shell's entry and window files and the one file that reads pictures'
// sizes include a system header.
//
// Paths are texts in the program's code page and keep their backslashes; the
// POSIX side turns "\" into "/" when it hands a path to the system. On
// Windows that code page is the system's, or UTF-8 while UseUtf8Names holds;
// the live preview's verbs take UTF-8 always (their banner below).
#pragma once

#include <cstdint>
#include <vector>

#include "common/name_list.h"
#include "common/text.h"

using WindowHandle = void*;

// The identity of a file on its volume (device and inode, or volume serial
// and file index), so that two texts naming one file are known to be one.
struct FileIdentity {
    uint64_t Volume = 0;
    uint64_t Index = 0;
    bool Known = false;
};
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.Known && b.Known && a.Volume == b.Volume && a.Index == b.Index;
}

// A file open for writing, and what was known of it when it was opened.
struct PlatformFile {
    intptr_t Handle = -1;
    FileIdentity Identity;
    long long LengthAtOpen = 0;  // what the file held; unknown counts as longer than anything
    bool Regular = false;        // a regular file, not a device or a pipe
    bool Readable = false;       // opened for reading too, so its bytes can be compared
};

// Opens for writing (and reading where the file allows it), unshared,
// created when missing and not cut: a refused second open of a held file
// leaves it as it is. False when the platform refused it (a held file, a
// folder, a name with "*" or "?").
bool PlatformOpenForWriting(const Text& path, PlatformFile& file);
// Writes all the bytes at the offset; false when any failed.
bool PlatformWriteAt(PlatformFile& file, long long offset, const char* bytes, size_t count);
// Reads exactly count bytes from the offset of a readable file; false when
// fewer are there or the read failed.
bool PlatformReadAt(PlatformFile& file, long long offset, char* bytes, size_t count);
// Sets the file's length: what lies beyond it is cut off.
bool PlatformSetLength(PlatformFile& file, long long length);
// Closes the file; its handle is -1 afterwards.
bool PlatformClose(PlatformFile& file);
// The time of the open file's last change, as FileChangeTime gives it once
// the file is closed; false where the system may still change it at the
// close (Windows), which the caller then asks of the path.
bool PlatformChangeTime(const PlatformFile& file, long long& seconds);

// Reads the whole of an existing file: opened unshared for reading and
// writing, retried read-only; a missing file is never created and a folder
// is never read. False when it cannot be opened at all; the text is then
// left as it was.
bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity = nullptr);

// Reads at most count bytes from the start of an existing file, opened for
// reading only; false when it cannot be opened or read, and the text is
// then empty.
bool ReadFirstBytes(const Text& path, size_t count, Text& bytes);

// True when a file or folder of that name exists; a name holding a
// wildcard is never looked up, and only its first 255 characters count.
bool PathExists(const Text& path);
// The time of a file's last change in whole seconds since 1970 (UTC);
// false when there is no such file.
bool FileChangeTime(const Text& path, long long& seconds);
// The file names of a folder that a pattern may match (regular files, not
// hidden, no system file, neither "." nor ".."), in the order in which the
// file system lists them (on POSIX, ascending by bytes); false for no
// folder.
bool ListFolderNames(const Text& folder, NameList& names, FileIdentity* identity = nullptr);
// The identity of an existing folder; false when there is none.
bool FolderIdentity(const Text& folder, FileIdentity& identity);
// Wildcard match of one file name, by the platform's rules ("*", "?",
// letter case ignored as the file system ignores it, a final ".*" also
// matching a name without extension; common/wildcard_match.h).
bool MatchesPattern(TextView name, TextView pattern);

// Creates one folder. True when it was created or is a folder already.
bool MakeFolder(const Text& path);
// Deletes a file; folders, hidden and system files are never deleted.
bool RemoveFile(const Text& path);

// Windows converts names and paths (and message texts) to UTF-16 with the
// system code page; told to, with UTF-8 instead, which a build of a UTF-8
// script does while it runs. For the calling thread alone: a thread starts
// with the system code page. Elsewhere names are bytes and nothing changes.
void UseUtf8Names(bool utf8);
// A path in the system code page, as the program holds what Windows gives
// it (the command line, the dialogs), held in UTF-8; the same text elsewhere.
Text PathInUtf8(const Text& systemPath);

// A text written in UTF-8 (a character of a message) in the code page that
// names are held in now; the fallback where that code page lacks one of
// its characters.
Text TextFromUtf8(TextView utf8, TextView fallback);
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

// The console: one line of standard input without its line end (false at
// the end of input); a text on standard output or standard error, written
// at once; whether standard input is a terminal. The POSIX layer's message
// boxes and file dialogs are always the console's (common/console_dialogs.h);
// the Windows layer's become the console's once UseConsoleDialogs has been
// called, as pagloom-console.exe does first.
bool ReadInputLine(Text& line);
void WriteConsoleText(const Text& text, bool toError);
bool InputIsTerminal();
void UseConsoleDialogs();

// Hands a document (or an address) to the program the system opens it
// with; returns at once, or within a second or two on POSIX, where the
// opener is given that long to fail. False when the system said it could
// not open it (no opener, no program for the type, no desktop).
bool OpenWithSystemViewer(const Text& path);

// The folders into which the program writes documents for the user (the
// help document), each with its trailing separator, in the order to try.
// Windows: the program's own folder, then %LOCALAPPDATA%\pagloom\ (a
// program under Program Files cannot write beside itself). Elsewhere the
// user's cache, $XDG_CACHE_HOME/pagloom/ or else $HOME/.cache/pagloom/: an
// installed program's folder is the system's. They need not exist yet.
std::vector<Text> UserDocumentFolders();

// The bytes of an embedded raw-data resource, looked up by its name.
bool LoadEmbeddedResource(const Text& name, Text& bytes);

// --- the publish's verbs ----------------------------------------------------
// (platform_process_posix.cpp, platform_process_win32.cpp, which the window
// program does not link). Paths are in the program's code page, UTF-8 while
// UseUtf8Names holds, as the publish always holds them.
//
// Renames a file over another, in one step where the system allows it: a
// reader meets the old file or the new one, never half of either.
bool RenameOver(const Text& from, const Text& to);
// Removes a regular file whatever its name (a hidden one too); never a
// folder.
bool RemoveAnyFile(const Text& path);
// Creates a new file for writing, never opening one that is there: a name
// taken (by a file, a folder or a link, wherever the link leads) is
// refused. Written and closed as PlatformOpenForWriting's files are.
bool CreateNewFile(const Text& path, PlatformFile& file);
// Creates a folder that is not there yet: false when the name is taken
// (by a folder too) or the parent is missing. And removes an empty one.
bool CreateNewFolder(const Text& path);
bool RemoveEmptyFolder(const Text& path);
// This process's number, and the name of this machine.
long long ProcessNumber();
Text HostName();
// Whether a process of that number runs on this machine now.
bool ProcessIsRunning(long long number);
// Opens an existing regular file for reading only, shared with other
// readers and writers: never one that is missing, a folder, a pipe or a
// device. Its length then in LengthAtOpen; read with PlatformReadAt,
// closed with PlatformClose.
bool OpenForReading(const Text& path, PlatformFile& file);
// True when the name is a link itself (a symbolic link, or on Windows any
// reparse point: a junction too), not what it leads to.
bool IsLink(const Text& path);
// The system's folder for temporary files, with its trailing separator.
Text TemporaryFolder();
// %SystemRoot% on Windows; empty text elsewhere.
Text SystemRootFolder();
// The program a name stands for: the name itself when it holds a separator
// (and exists), else the first file of that name (".exe" added on Windows)
// in a folder of PATH. False when there is none.
bool FindProgram(const Text& name, Text& path);

// A program started with an argument vector, no shell between: the first
// argument is its path. Its standard input, output and error are pipes of
// ours, output and error apart: a program may make its standard error
// non-blocking (ssh does), which must not reach its standard output.
// It starts with these three and no other descriptor or handle of ours,
// whichever other thread starts a program meanwhile.
struct ChildProcess {
    intptr_t Process = -1;
    intptr_t Input = -1;
    intptr_t Output = -1;
    intptr_t Errors = -1;
    intptr_t Group = -1;  // Windows: the job that holds it and what it starts
};
bool StartChildProcess(const std::vector<Text>& arguments, ChildProcess& child);
// False once the program no longer reads (it ended).
bool WriteToChild(ChildProcess& child, TextView bytes);
void CloseChildInput(ChildProcess& child);
// Waits for some of its standard output, or of its standard error, and
// adds it; false at its end. Each from one thread at a time.
bool ReadFromChild(ChildProcess& child, Text& bytes);
bool ReadChildErrors(ChildProcess& child, Text& bytes);
// Ends the program at once, with every program it started (sftp's ssh):
// its process group, its job. Its pipes then end, so a read of another
// thread returns; WaitForChild still reaps it.
void KillChild(ChildProcess& child);
// Waits for the program to end and gives its exit status: -1 when it was
// killed by a signal. Once its output and errors are read to their ends.
int WaitForChild(ChildProcess& child);

#ifdef _WIN32
// The command line that hands the arguments to a program unchanged by the
// rules of CommandLineToArgvW and the C runtime.
std::wstring WinCommandLineOf(const std::vector<Text>& arguments);
// A program text as UTF-16, converted as names are.
std::wstring WideFromText(const Text& text);
// A UTF-16 text from the system (the command line) as a program text,
// converted as names are (with the system code page outside a build).
Text TextFromWide(const std::wstring& wide);
// A line read from a pipe or a file as the program's text: UTF-8 with a
// byte above 127 converted to the system code page, any other as it is.
Text TextFromPipedLine(const Text& bytes);
#endif

// --- the live preview's verbs -----------------------------------------------
// Notifications of changes in a project's folders, the entries of a folder
// with their sizes and times for watching by polling, files read for the
// server piece by piece, and the server's sockets
// (platform_preview_posix.cpp, inotify; platform_preview_win32.cpp,
// ReadDirectoryChangesW; which the window program does not link).
//
// None of these verbs touches the program-wide state above (the code page
// of names, the files held open): the server's threads read files while a
// build runs. The notifications are one thread's, but for their interrupt.
// Paths are given and returned in UTF-8 on Windows (bytes as they are
// elsewhere), "\" or "/" between their names; paths reported are relative,
// with "/" between their names.

// How deep below a watched tree's own folder its folders are watched or
// scanned: a link loop ends there.
constexpr int kDeepestTree = 32;

// One entry of a folder as ListFolderEntries gives it.
struct FolderEntry {
    Text Name;
    bool Folder = false;
    long long Size = 0;
    long long Stamp = 0;  // the time of its last change, in the system's units
};
// Every entry of a folder but "." and "..", links followed, in no order;
// false for no folder.
bool ListFolderEntries(const Text& folder, std::vector<FolderEntry>& entries);
// One file or folder, links followed; false when there is none.
bool EntryOf(const Text& path, FolderEntry& entry);

// Starts the notifications for one watched project: the files named of the
// folder (a change to their contents, or their creation, removal or
// renaming) and everything in the whole trees of the subfolders named,
// which need not exist yet. Nothing else of the folder is reported. False
// when the platform has no notifications or refuses them; one set of
// notifications at a time.
bool StartNotifications(const Text& folder, const std::vector<Text>& files,
                        const std::vector<Text>& trees);
// Waits at most the milliseconds (no limit when negative) for changes and
// adds the relative path of each one reported; an empty path stands for
// changes that the system could not name. False once interrupted.
bool WaitForNotifications(int milliseconds, std::vector<Text>& changed);
// Makes the waiting WaitForNotifications return false at once, and every
// later one; from any thread.
void InterruptNotifications();
void StopNotifications();

// The real path of an existing file or folder, links resolved, given and
// returned in UTF-8; false when there is none.
bool RealPathOf(const Text& utf8Path, Text& realPath);
// A regular file opened for the server, read piece by piece.
struct SharedFile {
    long long Handle = -1;
    long long Size = 0;
};
// Opens a regular file shared with any other program that reads, writes or
// removes it meanwhile, and gives its size and the real path of the file
// that was opened (links resolved, from the open file where the system
// tells it). The path in UTF-8. False for a folder, a device, a pipe or a
// file that cannot be opened.
bool OpenSharedFile(const Text& utf8Path, SharedFile& file, Text& realPath);
// Reads at most size bytes from the offset: the count read, 0 at the end,
// -1 when reading failed.
long long ReadFilePiece(const SharedFile& file, long long offset, char* buffer, size_t size);
void CloseSharedFile(SharedFile& file);

// The preview server's sockets, all non-blocking, on 127.0.0.1 only.
using PreviewSocket = long long;
constexpr PreviewSocket kNoSocket = -1;
// Listens on 127.0.0.1 at the port, for this program alone: no other
// program may listen on the same port or take it over. False when the port
// is taken (taken is then set) or the system gives no socket to listen on.
bool ListenOnLoopback(int port, PreviewSocket& listener, bool& taken);
// Takes one waiting connection, with Nagle's algorithm off (an answer goes
// out at once); false when none waits, or when the system has no
// descriptor or buffer left for it (lacking is then set: one waits still).
bool AcceptConnection(PreviewSocket listener, PreviewSocket& connection, bool& lacking);
// What has arrived: the count of bytes, 0 when nothing has yet, -1 when the
// peer closed or the connection failed.
long long ReceiveSome(PreviewSocket connection, char* buffer, size_t size);
// What the system takes now: the count of bytes, 0 when it takes nothing
// yet, -1 when the connection failed.
long long SendSome(PreviewSocket connection, const char* bytes, size_t size);
// Ends sending (the peer reads the end of the stream) and keeps reading.
void EndSending(PreviewSocket connection);
void CloseSocket(PreviewSocket& socket);
// One socket waited for: what is wanted, and what it is ready for (both
// set for a connection that closed or failed).
struct SocketWait {
    PreviewSocket Socket = kNoSocket;
    bool WantRead = false;
    bool WantWrite = false;
    bool Readable = false;
    bool Writable = false;
};
// Waits at most the milliseconds (poll, no limit on the descriptors'
// numbers) until a socket is ready or WakeSocketWait is called.
void WaitForSockets(std::vector<SocketWait>& waits, int milliseconds);
// Makes the current or the next WaitForSockets return at once; from any
// thread.
void WakeSocketWait();
