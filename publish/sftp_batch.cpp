// publish/sftp_batch.cpp -- what the SFTP publish says to the OpenSSH
// client and reads back from it, apart from running it: where the client
// is, its arguments, names quoted for its batch, its listings and the
// meaning of its failures.
#include <algorithm>
#include <cstdlib>

#include "publish/publish_state.h"

namespace {

// The fields of a line split at runs of spaces; the rest after the count
// wanted, from the byte after the space that ends the last of them.
bool SplitFields(TextView line, size_t count, std::vector<TextView>& fields, TextView& rest) {
    fields.clear();
    size_t at = 0;
    while (fields.size() < count) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const size_t end = line.find(' ', at);
        if (at >= line.size() || end == TextView::npos) return false;
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    rest = line.substr(at);
    return true;
}

Text SshCommandFor(const PublishTarget& target) {
    Text command = "ssh ";
    if (!target.Port.empty()) command += "-p " + target.Port + " ";
    return command + target.User + "@" + target.Host;
}

}  // namespace

// On Windows the client that comes with the system (Windows 10 and later),
// then one on the PATH.
std::vector<Text> SftpClientCandidates(const Text& systemRoot) {
    if (systemRoot.empty()) return {"sftp"};
    Text root = systemRoot;
    if (root.back() != '\\' && root.back() != '/') root += '\\';
    return {root + "System32\\OpenSSH\\sftp.exe", "sftp"};
}

// Never a password (BatchMode), a connection that does not come up within
// 20 s or that stops answering for 45 s given up, the batch from standard
// input.
std::vector<Text> SftpArguments(const Text& client, const PublishTarget& target) {
    std::vector<Text> arguments = {client,
                                   "-b",
                                   "-",
                                   "-o",
                                   "BatchMode=yes",
                                   "-o",
                                   "ConnectTimeout=20",
                                   "-o",
                                   "ServerAliveInterval=15",
                                   "-o",
                                   "ServerAliveCountMax=3"};
    if (!target.Port.empty()) {
        arguments.push_back("-P");
        arguments.push_back(target.Port);
    }
    arguments.push_back(target.User + "@" + target.Host);
    return arguments;
}

bool SftpArgument(TextView path, Text& argument) {
    argument = "\"";
    if (!path.empty() && path[0] == '-') argument += "./";
    for (char c : path) {
        if (IsControlByte(c)) return false;
        if (c == '"' || c == '\\') argument += '\\';
        argument += c;
    }
    argument += '"';
    return true;
}

namespace {

void AppendOctal(Text& text, unsigned char byte) {
    text += '\\';
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
}

// The length of the UTF-8 character at the start of the bytes that the
// client prints as it is (a code point of U+00A0 or more), or 0.
size_t PrintableUtf8Length(TextView bytes) {
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                          : lead >= 0xE0               ? 3
                          : lead >= 0xC2               ? 2
                                                       : 0;
    if (length == 0 || length > bytes.size() || lead >= 0xF5) return 0;
    unsigned long code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const unsigned long least[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

Text ListedForm(TextView name, bool utf8) {
    Text form;
    for (size_t at = 0; at < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[at]);
        const size_t printable = utf8 && byte >= 0x80 ? PrintableUtf8Length(name.substr(at)) : 0;
        if (printable > 0) {
            form.append(name.substr(at, printable));
            at += printable;
            continue;
        }
        if (byte < 0x20 || byte >= 0x7F) {
            AppendOctal(form, byte);
        } else {
            form += static_cast<char>(byte);
        }
        ++at;
    }
    return form;
}

}  // namespace

std::vector<Text> SftpListedForms(TextView name) {
    std::vector<Text> forms = {ListedForm(name, true)};
    const Text plain = ListedForm(name, false);
    if (plain != forms[0]) forms.push_back(plain);
    return forms;
}

// The client reads a local path itself, in our current folder: it gets
// the path as the platform writes it (on POSIX "\" is no separator to
// it), and one that begins with "-" goes as "./-..." so that no command
// takes it for a flag.
Text SftpLocalPath(const Text& path) {
    const Text written = PlatformPathText(path);
    return !written.empty() && written[0] == '-' ? "./" + written : written;
}

Text RemotePath(const PublishTarget& target, const Text& name) {
    if (target.Folder.empty()) return name;
    if (target.Folder.back() == '/') return target.Folder + name;
    return target.Folder + "/" + name;
}

// A listing line: mode, links, owner, group, size, the date in three
// fields, then the path as the client gives it, of which the name is the
// part after the last "/" (a link's own name, before " -> ").
void ParseSftpListing(TextView output, const Text& folder, SftpListing& listing) {
    std::vector<TextView> fields;
    size_t from = 0;
    while (from < output.size()) {
        size_t end = output.find('\n', from);
        if (end == TextView::npos) end = output.size();
        const TextView line = output.substr(from, end - from);
        from = end + 1;
        TextView path;
        if (line.empty() || (line[0] != '-' && line[0] != 'l') ||
            !SplitFields(line, 8, fields, path))
            continue;
        const long long size = DecimalValue(fields[4]);
        if (fields[4].empty() || size < 0 || path.empty()) continue;
        if (line[0] == 'l') {
            path = path.substr(0, path.find(" -> "));
            const size_t slash = path.find_last_of('/');
            listing.Links.push_back(folder +
                                    Text(slash == TextView::npos ? path : path.substr(slash + 1)));
            continue;
        }
        const size_t slash = path.find_last_of('/');
        const Text name(slash == TextView::npos ? path : path.substr(slash + 1));
        if (IsTemporaryName(name)) {
            listing.Temporaries.push_back(folder + name);
        } else {
            listing.Sizes[folder + name] = size;
        }
    }
}

// The client's and ssh's own words, from the most particular.
Text SftpFailureAdvice(TextView output, const PublishTarget& target) {
    const auto has = [output](TextView words) { return output.find(words) != TextView::npos; };
    const Text host = target.Host;
    if (has("REMOTE HOST IDENTIFICATION HAS CHANGED")) {
        return "the host key of " + host +
               " has changed since you last connected: nothing was sent. Ask the host's owner "
               "whether it was changed, then replace the old key in ~/.ssh/known_hosts "
               "(ssh-keygen -R " +
               host + ") and connect once with " + SshCommandFor(target);
    }
    if (has("Host key verification failed") || has("No ED25519 host key is known") ||
        has("host key is known for")) {
        return "the host key of " + host +
               " is not known yet: nothing was sent. Connect once with " + SshCommandFor(target) +
               " to check and accept its key, then publish again";
    }
    if (has("Permission denied (")) {
        return host + " refused the login of " + target.User +
               ": nothing was sent. pagloom logs in with your SSH keys or agent only, never a "
               "password: add your public key to the host's authorized keys (ssh-copy-id), or "
               "load it with ssh-add, and check it with " +
               SshCommandFor(target);
    }
    if (has("Could not resolve hostname") || has("Connection refused") || has("No route to host") ||
        has("Network is unreachable") || has("Connection timed out") ||
        has("Operation timed out")) {
        return "cannot reach " + host + (target.Port.empty() ? Text() : " on port " + target.Port) +
               ": check the name and the port, and your network, then publish again";
    }
    if (has("Timeout, server") || has("Connection closed") || has("Connection reset") ||
        has("Broken pipe") || has("Connection lost") || has("client_loop:")) {
        return "the connection to " + host +
               " stalled or was cut: every file there is whole, old or new. Publish again to "
               "complete it";
    }
    if (has("Couldn't rename file")) {
        return host +
               " cannot rename a file over another one (its SFTP server lacks OpenSSH's "
               "posix-rename): nothing half-sent is visible, but pagloom cannot publish there";
    }
    if (has("No space left") || has("quota") || has("Couldn't write to remote file") ||
        has("Failure")) {
        return host +
               " could not store the files: its disk may be full or over quota. Make "
               "room there and publish again";
    }
    if (has("Permission denied")) {
        return host + " does not let " + target.User + " write in " +
               (target.Folder.empty() ? Text("the login folder") : target.Folder) +
               ": check the folder's permissions there, or publish to another folder";
    }
    if (has("No such file or directory") || has("not found")) {
        return host + " has no folder " + target.Folder + " that " + target.User +
               " may write in: check the target in the publish file";
    }
    return Text();
}

long long SftpStallBaseSeconds() {
    constexpr long long kBase = 60;
    const char* hook = std::getenv("PAGLOOM_TEST_STALL_SECONDS");
    if (hook == nullptr || !IsDecimalDigits(hook) || TextView(hook).size() > 6) return kBase;
    const long long seconds = DecimalValue(hook);
    return seconds > 0 ? seconds : kBase;
}

long long SftpCommandSeconds(long long bytes, long long baseSeconds) {
    constexpr long long kBytesPerSecond = 32 * 1024;
    return baseSeconds + (std::max(bytes, 0LL) + kBytesPerSecond - 1) / kBytesPerSecond;
}

// The command as the client echoed it; before the first, the client is
// still opening its session with the server.
Text SftpStallMessage(const PublishTarget& target, const Text& command, long long seconds) {
    return "the connection to " + target.Host +
           " stalled: " + (command.empty() ? Text("the start of the SFTP session") : command) +
           " did not end in " + NumberText(seconds) + " s";
}
