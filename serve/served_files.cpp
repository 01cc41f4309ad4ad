// serve/served_files.cpp -- the preview server's answers apart from the
// HTTP: the request path rules, the content types, the reload script and
// the events of the open pages.
#include "serve/served_files.h"

#include <cstring>

#include "common/device_names.h"
#include "common/platform_preview.h"

namespace {

struct ContentType {
    const char* Extension;
    const char* Type;
};

const ContentType kContentTypes[] = {
    {"html", "text/html"},    {"htm", "text/html"},   {"js", "text/javascript"},
    {"css", "text/css"},      {"png", "image/png"},   {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},   {"gif", "image/gif"},   {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"zip", "application/zip"},
    {"txt", "text/plain"},
};

// The page's side of the preview: it keeps the number of the build it
// shows, reloads when the events name another, and shows the problems and
// warnings of the build it shows over the page. One listener per window,
// however often the tag runs (a page loaded by jQuery Mobile's Ajax).
const char kReloadScript[] =
    R"(// pagloom's live preview: reload on every rebuild, the build's problems over the page.
(function () {
    'use strict';
    if (window.pagloomPreview) return;
    var tag = document.currentScript;
    var preview = window.pagloomPreview = {build: tag ? tag.getAttribute('data-build') : null};
    var overlay = null;
    function show(text) {
        if (!text) {
            if (overlay) overlay.parentNode.removeChild(overlay);
            overlay = null;
            return;
        }
        if (!overlay) {
            overlay = document.createElement('pre');
            overlay.id = 'pagloom-problems';
            overlay.setAttribute('style', 'position:fixed;left:0;right:0;top:0;z-index:2147483647;' +
                'margin:0;padding:12px;max-height:100%;overflow:auto;box-sizing:border-box;' +
                'background:#fff3cd;color:#000;border-bottom:3px solid #b00020;' +
                'font:14px/1.4 monospace;white-space:pre-wrap;text-align:left');
            (document.body || document.documentElement).appendChild(overlay);
        }
        overlay.textContent = text;
    }
    var events = new EventSource('/.pagloom/events');
    events.addEventListener('build', function (event) {
        var lines = event.data.split('\n');
        var build = lines.shift();
        if (preview.build !== null && build !== preview.build) {
            events.close();
            location.reload();
            return;
        }
        preview.build = build;
        show(lines.join('\n'));
    });
})();
)";

bool RefusedComponent(TextView component) {
    if (component.empty() || component.find_first_not_of(". ") == TextView::npos) return true;
    if (component.back() == '.' || component.back() == ' ') return true;
    for (const char c : component) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::strchr("\\:*?\"<>|", c) != nullptr) return true;
    }
    return NamesADevice(component);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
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

bool ReadServedFile(const Text& folder, const Text& realFolder, const Text& requestPath,
                    Text& bytes) {
    Text file;
    Text content;
    Text realPath;
    if (!ServedFilePath(folder, requestPath, file) || !ReadSharedFile(file, content, realPath))
        return false;
    if (realPath.size() <= realFolder.size() || realPath.compare(0, realFolder.size(), realFolder))
        return false;
    bytes = std::move(content);
    return true;
}

bool IsPreviewHost(TextView host, int port) {
    const Text portText = NumberText(port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        const TextView own = name;
        if (host.size() < own.size()) continue;
        bool same = true;
        for (size_t i = 0; i < own.size() && same; ++i)
            same = AsciiLower(host[i]) == own[i];
        if (!same) continue;
        const TextView rest = host.substr(own.size());
        if (rest.empty() || rest == ":" + portText) return true;
    }
    return false;
}

bool IsOwnPageRequest(TextView fetchSite, TextView origin, int port) {
    if (!fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none") return false;
    if (origin.empty()) return true;
    constexpr TextView kScheme = "http://";
    const Text portEnd = ":" + NumberText(port);
    if (origin.substr(0, kScheme.size()) != kScheme) return false;
    const TextView authority = origin.substr(kScheme.size());
    return authority.size() > portEnd.size() &&
           authority.substr(authority.size() - portEnd.size()) == portEnd &&
           IsPreviewHost(authority, port);
}

Text ContentTypeOf(const Text& path) {
    const Text extension = ExtensionOf(path);
    for (const ContentType& type : kContentTypes) {
        if (extension == type.Extension) return type.Type;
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

const char* ReloadScript() {
    return kReloadScript;
}

Text OverlayText(const Text& message) {
    if (!Contains(message, "\rProblems:") && !Contains(message, "\rWarnings:")) return Text();
    Text overlay = message;
    for (char& c : overlay) {
        if (c == '\r') c = '\n';
    }
    return overlay;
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
