// publish/publish_plan.cpp -- the target as typed, the list of published
// files, and what a publish sends and removes: new and changed files, and
// those the host lost or that were changed there (their size tells), in the
// order that keeps every page's pictures there before the page and the
// index last.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>

#include "builder/builder.h"
#include "publish/publish_state.h"

namespace {

constexpr char kSftpScheme[] = "sftp://";
constexpr char kTemporarySuffix[] = ".pagloom-tmp";
constexpr char kListHeading[] = "# pagloom: the files published here, as SHA-256, size and name";

bool IsAbsoluteFolder(const Text& folder) {
    if (folder.empty()) return false;
    if (folder[0] == '/' || folder[0] == '\\') return true;
    return folder.size() >= 2 && folder[1] == ':';
}

bool ParseSftpTarget(const Text& typed, PublishTarget& target, Text& reason) {
    const Text rest = typed.substr(sizeof(kSftpScheme) - 1);
    const size_t slash = rest.find('/');
    const Text authority = rest.substr(0, slash);
    target.Folder = slash == Text::npos ? Text() : rest.substr(slash + 1);
    const size_t at = authority.rfind('@');
    Text hostPort = at == Text::npos ? authority : authority.substr(at + 1);
    target.User = at == Text::npos ? Text() : authority.substr(0, at);
    const size_t close = hostPort.find(']');
    const size_t colon = hostPort.find(':', hostPort[0] == '[' && close != Text::npos ? close : 0);
    if (hostPort.size() > 0 && colon != Text::npos) {
        target.Port = hostPort.substr(colon + 1);
        hostPort.resize(colon);
        if (target.Port.empty()) target.Port = "-";  // a colon with no port
    }
    if (hostPort.size() > 2 && hostPort.front() == '[' && hostPort.back() == ']')
        hostPort = hostPort.substr(1, hostPort.size() - 2);
    target.Host = hostPort;
    const bool portDigits =
        target.Port.size() <= 5 && (target.Port.empty() || IsDecimalDigits(target.Port));
    // Nothing that ssh could take for an option or that a line of its batch
    // could not carry.
    const auto plain = [](const Text& part) {
        return part.find_first_of(" \t\r\n\"'\\") == Text::npos && (part.empty() || part[0] != '-');
    };
    if (target.User.empty() || target.Host.empty() || !portDigits || !plain(target.User) ||
        !plain(target.Host) || HasControlByte(target.Folder)) {
        reason = "an SFTP target is sftp://user@host/path or sftp://user@host:port/path";
        return false;
    }
    while (target.Folder.size() > 1 && target.Folder.back() == '/')
        target.Folder.pop_back();
    target.Sftp = true;
    return true;
}

// Pictures, archives and scripts first, then the pages, then the index.
int SendRank(const Text& name) {
    if (name == kIndexFileName) return 2;
    const size_t dot = name.find_last_of('.');
    Text extension = dot == Text::npos ? Text() : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), AsciiLower);
    return extension == ".html" || extension == ".htm" ? 1 : 0;
}

}  // namespace

bool ParsePublishTarget(const Text& typed, const Text& projectFolder, PublishTarget& target,
                        Text& reason) {
    target = PublishTarget();
    target.Typed = Trim(typed);
    if (target.Typed.empty()) {
        reason = "no target";
        return false;
    }
    if (BeginsWith(target.Typed, kSftpScheme)) return ParseSftpTarget(target.Typed, target, reason);
    if (Contains(target.Typed, "://")) {
        reason = "pagloom publishes to sftp://user@host/path or to a folder";
        return false;
    }
    target.Folder = IsAbsoluteFolder(target.Typed) ? target.Typed : projectFolder + target.Typed;
    if (target.Folder.back() != '/' && target.Folder.back() != '\\') target.Folder += '/';
    return true;
}

bool IsSafePublishedName(TextView name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find_first_of("\\:") != TextView::npos || HasControlByte(name)) return false;
    size_t from = 0;
    while (from <= name.size()) {
        size_t end = name.find('/', from);
        if (end == TextView::npos) end = name.size();
        const TextView part = name.substr(from, end - from);
        if (part.empty() || part == "." || part == "..") return false;
        from = end + 1;
    }
    return name != kPublishedListName && name != kPublishLockName;
}

// One line per file: its SHA-256, its size and its name, which runs to the
// end of the line.
Text PublishedListText(const std::vector<SiteFile>& files) {
    Text text = Text(kListHeading) + "\n";
    for (const SiteFile& file : files) {
        text += file.Hash + ' ';
        AppendNumber(text, file.Size);
        text += ' ' + file.Name + '\n';
    }
    return text;
}

namespace {

bool IsLowerHex(TextView text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ParseListLine(TextView line, PublishedFile& file) {
    const size_t second = line.size() > 65 ? line.find(' ', 65) : TextView::npos;
    if (second == TextView::npos || line[64] != ' ' || !IsLowerHex(line.substr(0, 64)))
        return false;
    const TextView size = line.substr(65, second - 65);
    file.Size = DecimalValue(size);
    if (size.empty() || file.Size < 0) return false;
    file.Hash = Text(line.substr(0, 64));
    file.Name = Text(line.substr(second + 1));
    return IsSafePublishedName(file.Name);
}

}  // namespace

// Written whole by pagloom, so every line ends with its line feed; a list
// cut short or edited into another form is not believed in any part.
bool ParsePublishedList(TextView text, std::vector<PublishedFile>& files) {
    files.clear();
    if (text.empty()) return true;
    if (text.back() != '\n') return false;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        const TextView line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line[0] == '#' && !HasControlByte(line)) continue;
        PublishedFile file;
        if (!ParseListLine(line, file)) {
            files.clear();
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

Text TemporaryNameOf(const Text& name) {
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> hold(lock);
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(random()));
    const size_t slash = name.find_last_of('/');
    return name.substr(0, slash == Text::npos ? 0 : slash + 1) + "." + hex + kTemporarySuffix;
}

bool IsTemporaryName(TextView fileName) {
    const TextView suffix = kTemporarySuffix;
    return fileName.size() > suffix.size() + 1 && fileName[0] == '.' &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

bool ThroughLink(const Text& name, const TargetState& target) {
    for (const Text& link : target.Links) {
        if (name == link || (BeginsWith(name, link) && name[link.size()] == '/')) return true;
    }
    return false;
}

// A file is sent when the list does not name it with its size and hash, or
// when the target has no file of its size under its name.
PublishPlan PlanPublish(const std::vector<SiteFile>& site, const TargetState& target) {
    PublishPlan plan;
    std::map<TextView, const PublishedFile*> listed;
    for (const PublishedFile& file : target.Listed)
        listed[file.Name] = &file;
    for (const SiteFile& file : site) {
        const auto entry = listed.find(file.Name);
        const long long size = file.Size;
        const auto there = target.Sizes.find(file.Name);
        const bool same = entry != listed.end() && entry->second->Size == size &&
                          entry->second->Hash == file.Hash && there != target.Sizes.end() &&
                          there->second == size;
        if (plan.Blocked.empty() && ThroughLink(file.Name, target)) plan.Blocked = file.Name;
        if (same) continue;
        plan.Send.push_back(&file);
        plan.SendBytes += size;
    }
    std::stable_sort(plan.Send.begin(), plan.Send.end(), [](const SiteFile* a, const SiteFile* b) {
        return SendRank(a->Name) < SendRank(b->Name);
    });
    plan.PagesFrom = plan.IndexFrom = plan.Send.size();
    for (size_t i = plan.Send.size(); i-- > 0;) {
        const int rank = SendRank(plan.Send[i]->Name);
        if (rank >= 1) plan.PagesFrom = i;
        if (rank == 2) plan.IndexFrom = i;
    }
    std::map<TextView, bool> inSite;
    for (const SiteFile& file : site)
        inSite[file.Name] = true;
    // Only a regular file of the listed size (and bytes, where they can be
    // read) is the one pagloom sent; a link, or a file put there since by
    // someone else, is left.
    for (const PublishedFile& file : target.Listed) {
        if (inSite.count(file.Name) != 0) continue;
        const auto there = target.Sizes.find(file.Name);
        const auto hash = target.Hashes.find(file.Name);
        const bool through = ThroughLink(file.Name, target);
        if (there == target.Sizes.end() && !through) continue;  // gone already
        const bool ours = !through && there->second == file.Size &&
                          (hash == target.Hashes.end() || hash->second == file.Hash);
        (ours ? plan.Remove : plan.Kept).push_back(file.Name);
    }
    plan.ListText = PublishedListText(site);
    return plan;
}
