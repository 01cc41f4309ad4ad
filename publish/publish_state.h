// publish/publish_state.h -- the publish layer's own interface, what its
// files share: the target, the list of files it holds (.pagloom-published),
// the plan of what to send and remove, the lock, and the two ways to reach
// a target.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/platform.h"
#include "common/text.h"

constexpr char kPublishedListName[] = ".pagloom-published";
// Held on the target while a publish runs there, beside the list.
constexpr char kPublishLockName[] = ".pagloom-lock";

// Where a site is published: an SFTP folder or a local folder.
struct PublishTarget {
    Text Typed;  // as the user typed it, for the messages
    bool Sftp = false;
    Text User;
    Text Host;
    Text Port;    // empty for the client's own choice
    Text Folder;  // remote: relative to the login folder, or absolute; local: UTF-8
};

// One file of the list on the target.
struct PublishedFile {
    Text Name;
    long long Size = 0;
    Text Hash;
};

// One file of the site, as it was read and hashed (its bytes are not
// kept: a site's archives may be large).
struct SiteFile {
    Text Name;  // relative, "/" between names
    Text Path;  // on this machine
    long long Size = 0;
    Text Hash;
};

// What a target holds now: its list (none before a first publish), the
// sizes of the regular files found there by name, and what must not be
// written through or removed: links, and the files whose bytes are not the
// ones the list names.
struct TargetState {
    Text ListText;            // as read; empty when there is none
    bool ListTrusted = true;  // false when a line of it is not one pagloom writes
    std::vector<PublishedFile> Listed;
    std::map<Text, long long> Sizes;
    std::map<Text, Text> Hashes;        // of the listed files a folder target holds, when read
    std::vector<Text> Links;            // names of the site or of the list that are links there
    std::vector<Text> LeftTemporaries;  // from a publish cut off, to remove
};

// The files to send in the order they are sent, the names to remove, and
// the list that the target holds once done.
struct PublishPlan {
    std::vector<const SiteFile*> Send;
    size_t PagesFrom = 0;  // Send's first page, after the pictures and archives
    size_t IndexFrom = 0;  // and the index, after the pages
    std::vector<Text> Remove;
    std::vector<Text> Kept;  // listed, gone from the site, but not the file pagloom sent
    Text Blocked;            // a name of the site that is, or lies under, a link there
    Text ListText;
    long long SendBytes = 0;
};

// A target as typed: "sftp://user@host[:port]/path" (the path relative to
// the login folder, absolute with a second "/"), or a folder, relative to
// the project folder. False with the reason otherwise.
bool ParsePublishTarget(const Text& typed, const Text& projectFolder, PublishTarget& target,
                        Text& reason);
// The list as text, and back. A list is read whole or not at all: false
// (and no file) when a line is not one PublishedListText writes, or a name
// is not a plain name inside the target.
Text PublishedListText(const std::vector<SiteFile>& files);
bool ParsePublishedList(TextView text, std::vector<PublishedFile>& files);
bool IsSafePublishedName(TextView name);
// The temporary name a file is sent under, in its own folder: a fresh
// random one each time, which no earlier publish or other user can have
// made ready, and short whatever the name's length.
Text TemporaryNameOf(const Text& name);
bool IsTemporaryName(TextView fileName);
// True when the name, or a folder on its way, is a link on the target.
bool ThroughLink(const Text& name, const TargetState& target);
PublishPlan PlanPublish(const std::vector<SiteFile>& site, const TargetState& target);

// A file read in pieces of 1 MB, whatever its size: its size and SHA-256,
// and with a file open for writing, a copy of its bytes from the start as
// they are hashed. False when it cannot be opened or read, or the copy
// written.
bool HashFileInPieces(const Text& path, long long& size, Text& hash);
bool CopyFileInPieces(const Text& from, PlatformFile& to, long long& size, Text& hash);

// Reading a target's state and carrying out a plan, per kind of target.
// Each gives false after it has shown why.
bool ReadFolderTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                      TargetState& state);
bool SendToFolder(const PublishTarget& target, const PublishPlan& plan, const TargetState& state);
bool ReadSftpTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                    TargetState& state);
bool SendBySftp(const PublishTarget& target, const PublishPlan& plan, const TargetState& state);

// One publish at a time per target: the lock, taken before anything of
// the target is read for a publish that sends, refreshed by a thread of its
// own while it is held, and removed at the end.
struct PublishLock {
    PublishTarget Target;
    Text Owner;  // "pid N on HOST since DATE"
    bool Held = false;
    std::thread Refresher;
    std::mutex Guard;
    std::condition_variable Wake;
    bool Stopping = false;
};
// False, having shown why, when another run holds the lock or it cannot
// be made.
bool TakePublishLock(const PublishTarget& target, PublishLock& lock);
void ReleasePublishLock(PublishLock& lock);
// The lock's owner file: the owner, then "refreshed SECONDS" (since 1970).
Text PublishLockOwnerText(const Text& owner, long long refreshed);
bool ParsePublishLockOwner(TextView text, Text& owner, long long& refreshed);
// Per kind of target: a try to make the lock (when it is there already,
// what its owner file holds, empty when it cannot be read), its owner
// written again, and the lock removed.
enum class LockAttempt { Taken, Held, Failed };
LockAttempt TryFolderLock(const PublishTarget& target, const Text& owner, Text& found);
bool RefreshFolderLock(const PublishTarget& target, const Text& owner);
bool BreakFolderLock(const PublishTarget& target);
LockAttempt TrySftpLock(const PublishTarget& target, const Text& owner, Text& found);
bool RefreshSftpLock(const PublishTarget& target, const Text& owner);
bool BreakSftpLock(const PublishTarget& target);

// The progress lines, on standard output.
void ShowSent(const SiteFile& file);
void ShowRemoved(const Text& name);
// A failure's message, on standard error.
void ShowPublishFailure(const Text& text);

// The parts of the SFTP publish that need no server.
std::vector<Text> SftpClientCandidates(const Text& systemRoot);
std::vector<Text> SftpArguments(const Text& client, const PublishTarget& target);
// A path as one argument of a batch line: in double quotes, "\" before a
// quote or backslash (glob characters in quotes are taken as themselves),
// and "./" before a path that begins with "-", which the client would take
// for an option. False for a path holding a control character, which no
// batch line can carry.
bool SftpArgument(TextView path, Text& argument);
// The forms in which the client's listing may show a name: the bytes it
// cannot print as "\" and three octal digits, in a UTF-8 locale and in the
// C locale.
std::vector<Text> SftpListedForms(TextView name);
Text RemotePath(const PublishTarget& target, const Text& name);
// A path on this machine as the client is handed it in a batch.
Text SftpLocalPath(const Text& path);
// An "ls -lna" listing of one folder of the site ("img/", or empty), by
// the names as the client shows them: the regular files with their sizes,
// the links, and the temporary files of a publish cut off.
struct SftpListing {
    std::map<Text, long long> Sizes;
    std::vector<Text> Links;
    std::vector<Text> Temporaries;
};
void ParseSftpListing(TextView output, const Text& folder, SftpListing& listing);
// What to tell the user for the client's output of a failed run, or empty
// text when nothing in it is known.
Text SftpFailureAdvice(TextView output, const PublishTarget& target);
// Batch mode prints no progress meter: a command that runs longer than 60 s
// (the base) plus the time its bytes take at 32 KB/s, in whole seconds, has
// stalled. PAGLOOM_TEST_STALL_SECONDS, a hook of the publish test alone,
// sets the base.
long long SftpStallBaseSeconds();
long long SftpCommandSeconds(long long bytes, long long baseSeconds);
// What to tell of a command (as the client echoed it; empty before the
// first) that did not end within its seconds.
Text SftpStallMessage(const PublishTarget& target, const Text& command, long long seconds);
