// publish/publish_plan.h -- what a publish works with: the target, the
// list of files it holds (.pagloom-published), and the plan of what to
// send and remove; the two ways to reach a target.
#pragma once

#include <map>
#include <vector>

#include "common/platform.h"
#include "common/text.h"

constexpr char kPublishedListName[] = ".pagloom-published";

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

// What a target holds now: its list (none before a first publish) and the
// sizes of the files found there, by name.
struct TargetState {
    Text ListText;  // as read; empty when there is none
    std::vector<PublishedFile> Listed;
    std::map<Text, long long> Sizes;
    std::vector<Text> LeftTemporaries;  // from a publish cut off, to remove
};

// The files to send in the order they are sent, the names to remove, and
// the list that the target holds once done.
struct PublishPlan {
    std::vector<const SiteFile*> Send;
    size_t PagesFrom = 0;  // Send's first page, after the pictures and archives
    size_t IndexFrom = 0;  // and the index, after the pages
    std::vector<Text> Remove;
    Text ListText;
    long long SendBytes = 0;
};

// A target as typed: "sftp://user@host[:port]/path" (the path relative to
// the login folder, absolute with a second "/"), or a folder, relative to
// the project folder. False with the reason otherwise.
bool ParsePublishTarget(const Text& typed, const Text& projectFolder, PublishTarget& target,
                        Text& reason);
// The list as text, and back; lines that are no entry are passed over, as
// are names that would leave the target.
Text PublishedListText(const std::vector<SiteFile>& files);
std::vector<PublishedFile> ParsePublishedList(TextView text);
bool IsSafePublishedName(TextView name);
// The temporary name a file is sent under, in its own folder.
Text TemporaryNameOf(const Text& name);
bool IsTemporaryName(TextView fileName);
PublishPlan PlanPublish(const std::vector<SiteFile>& site, const TargetState& target);

// Reading a target's state and carrying out a plan, per kind of target.
// Each gives false after it has shown why.
bool ReadFolderTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                      TargetState& state);
bool SendToFolder(const PublishTarget& target, const PublishPlan& plan, const TargetState& state);
bool ReadSftpTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                    TargetState& state);
bool SendBySftp(const PublishTarget& target, const PublishPlan& plan, const TargetState& state);

// The progress lines, on standard output.
void ShowSent(const SiteFile& file);
void ShowRemoved(const Text& name);
// A failure's message, on standard error.
void ShowPublishFailure(const Text& text);

// The parts of the SFTP publish that need no server.
std::vector<Text> SftpClientCandidates(const Text& systemRoot);
std::vector<Text> SftpArguments(const Text& client, const PublishTarget& target);
Text SftpQuoted(TextView name);
Text RemotePath(const PublishTarget& target, const Text& name);
// A path on this machine as the client is handed it in a batch.
Text SftpLocalPath(const Text& path);
// The regular files of an "ls -lna" listing of one folder of the site
// ("img/", or empty): their names and sizes, and the temporary files of a
// publish cut off.
void ParseSftpListing(TextView output, const Text& folder, std::map<Text, long long>& sizes,
                      std::vector<Text>& temporaries);
// What to tell the user for the client's output of a failed run, or empty
// text when nothing in it is known.
Text SftpFailureAdvice(TextView output, const PublishTarget& target);
