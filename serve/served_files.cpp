// serve/served_files.cpp -- the preview server's answers apart from the
// HTTP: the request path rules, the content types, the reload script and
// the events of the open pages.
#include "serve/served_files.h"

#include <cctype>
#include <cstring>

#include "common/device_names.h"
#include "common/platform.h"

namespace {

struct ContentType {
    const char* Extension;
    const char* Type;
};

const ContentType kContentTypes[] = {
    {"html", "text/html"},    {"htm", "text/html"},       {"js", "text/javascript"},
    {"css", "text/css"},      {"png", "image/png"},       {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},   {"gif", "image/gif"},       {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"}, {"webp", "image/webp"},     {"zip", "application/zip"},
    {"txt", "text/plain"},    {"xml", "application/xml"},
};

bool RefusedComponent(TextView component) {
    if (component.empty() || component.find_first_not_of(". ") == TextView::npos) return true;
    if (component.back() == '.' || component.back() == ' ') return true;
    for (const char c : component) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::strchr("\\:*?\"<>|", c) != nullptr) return true;
    }
    return NamesADevice(component);
}

// The extension of the path's last name, lower-cased; empty when it has
// none.
Text ExtensionOf(const Text& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == Text::npos || (slash != Text::npos && dot < slash)) return Text();
    Text extension = path.substr(dot + 1);
    for (char& c : extension)
        c = AsciiLower(c);
    return extension;
}

// Where the last "</body" begins, in any letter case; npos when there is
// none.
size_t LastBodyEnd(const Text& page) {
    constexpr TextView kBodyEnd = "</body";
    for (size_t at = page.size(); at >= kBodyEnd.size(); --at) {
        const size_t start = at - kBodyEnd.size();
        size_t i = 0;
        while (i < kBodyEnd.size() && AsciiLower(page[start + i]) == kBodyEnd[i])
            ++i;
        if (i == kBodyEnd.size()) return start;
    }
    return Text::npos;
}

// The charset a page declares in its first 1024 bytes ("charset=" in any
// letter case, quoted or not); empty when it declares none.
Text DeclaredCharset(TextView firstBytes) {
    constexpr TextView kCharset = "charset=";
    const TextView head = firstBytes.substr(0, 1024);
    for (size_t at = 0; at + kCharset.size() <= head.size(); ++at) {
        size_t i = 0;
        while (i < kCharset.size() && AsciiLower(head[at + i]) == kCharset[i])
            ++i;
        if (i < kCharset.size()) continue;
        size_t start = at + kCharset.size();
        if (start < head.size() && (head[start] == '"' || head[start] == '\'')) ++start;
        size_t end = start;
        while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                                     std::strchr("-_.:", head[end]) != nullptr))
            ++end;
        return Text(head.substr(start, end - start));
    }
    return Text();
}

// ":" and the port's number.
Text PortSuffix(int port) {
    Text suffix = NumberText(port);
    suffix.insert(suffix.begin(), ':');
    return suffix;
}

bool IsTextType(TextView type) {
    return type.substr(0, 5) == "text/";
}

}  // namespace

// Each component of the path is checked before it is joined to the folder
// with "/", so that nothing the platform would read as a way out (a
// backslash, a drive, "..", a name that Windows shortens to another) ever
// reaches it.
bool ServedFilePath(const Text& folder, const Text& requestPath, Text& filePath) {
    if (requestPath.empty() || requestPath[0] != '/') return false;
    Text path = requestPath.substr(1);
    if (path.empty() || path.back() == '/') path += "index.html";
    Text file = folder;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        const TextView component =
            TextView(path).substr(start, end == Text::npos ? Text::npos : end - start);
        if (RefusedComponent(component)) return false;
        file.append(component);
        if (end == Text::npos) break;
        file += '/';
        start = end + 1;
    }
    filePath = std::move(file);
    return true;
}

bool OpenServedFile(const Text& realFolder, const Text& filePath, SharedFile& file) {
    Text realPath;
    if (!OpenSharedFile(filePath, file, realPath)) return false;
    if (realPath.size() <= realFolder.size() ||
        realPath.compare(0, realFolder.size(), realFolder)) {
        CloseSharedFile(file);
        return false;
    }
    return true;
}

bool ReadOpenFile(const SharedFile& file, long long most, Text& bytes) {
    if (file.Size > most) return false;
    Text content(static_cast<size_t>(file.Size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const long long got = ReadFilePiece(file, static_cast<long long>(done),
                                            content.data() + done, content.size() - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    bytes = std::move(content);
    return true;
}

bool IsPreviewHost(TextView host, int port) {
    const Text portText = PortSuffix(port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        const TextView own = name;
        if (host.size() < own.size()) continue;
        bool same = true;
        for (size_t i = 0; i < own.size() && same; ++i)
            same = AsciiLower(host[i]) == own[i];
        if (!same) continue;
        const TextView rest = host.substr(own.size());
        if (rest.empty() || rest == portText) return true;
    }
    return false;
}

bool IsOwnPageRequest(TextView fetchSite, TextView origin, int port) {
    if (!fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none") return false;
    if (origin.empty()) return true;
    constexpr TextView kScheme = "http://";
    const Text portEnd = PortSuffix(port);
    if (origin.substr(0, kScheme.size()) != kScheme) return false;
    const TextView authority = origin.substr(kScheme.size());
    return authority.size() > portEnd.size() &&
           authority.substr(authority.size() - portEnd.size()) == portEnd &&
           IsPreviewHost(authority, port);
}

Text ContentTypeOf(const Text& path, TextView firstBytes) {
    // The site's feed, which the build writes as feed.xml, is Atom; the
    // sitemaps are plain XML, which declares its own encoding.
    if (EqualIgnoringAsciiCase(NameOfPath(path), "feed.xml")) return "application/atom+xml";
    const Text extension = ExtensionOf(path);
    for (const ContentType& type : kContentTypes) {
        if (extension != type.Extension) continue;
        if (!IsTextType(type.Type)) return type.Type;
        const Text declared = IsPagePath(path) ? DeclaredCharset(firstBytes) : Text();
        return Text(type.Type) + "; charset=" + (declared.empty() ? Text("utf-8") : declared);
    }
    return "application/octet-stream";
}

bool IsPagePath(const Text& path) {
    const Text extension = ExtensionOf(path);
    return extension == "html" || extension == "htm";
}

Text ReloadScriptTag(long long build) {
    return Text("<script src=\"") + kReloadScriptPath + "\" data-build=\"" + NumberText(build) +
           "\"></script>";
}

Text WithReloadScript(const Text& page, long long build) {
    Text served = page;
    const size_t at = LastBodyEnd(page);
    served.insert(at == Text::npos ? served.size() : at, ReloadScriptTag(build));
    return served;
}

Text OverlayText(const BuildOutcome& build) {
    return build.Listed ? WithLineFeeds(build.MessageInUtf8) : Text();
}

// "event: build", then "data: " and the build's number, then one "data: "
// line for each line of the overlay, and an empty line.
Text BuildEvent(long long build, const Text& overlay) {
    Text event = "event: build\ndata: " + NumberText(build) + "\n";
    size_t start = 0;
    while (start < overlay.size()) {
        size_t end = overlay.find('\n', start);
        if (end == Text::npos) end = overlay.size();
        event += "data: ";
        event.append(overlay, start, end - start);
        event += '\n';
        start = end + 1;
    }
    return event + "\n";
}
