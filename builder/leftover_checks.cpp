// builder/leftover_checks.cpp -- the warnings of files left in the project
// folder by an earlier build that this one no longer writes: pages above
// the last one, redirect pages that no line writes now, and (from
// builder/site_map.cpp) the site files of a build that had a site address.
// They are looked for once the pages are written, through the build's
// listing cache, so that the project folder is listed once for all of them.
#include <algorithm>

#include "builder/build_state.h"

namespace {

// The page number a redirect page of this program sends to, or -1 when the
// bytes are not one.
long long RedirectTarget(TextView bytes) {
    const Text head = Text(kRedirectStart) + Text(kPageFileStart);
    const Text tail = Text(kPageFileEnd) + Text(kRedirectEnd) + "\r\n";
    if (!BeginsWith(bytes, head) || bytes.size() < head.size() + tail.size() + 1 ||
        bytes.substr(bytes.size() - tail.size()) != tail) {
        return -1;
    }
    return DecimalValue(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()));
}

// The project's pages above the last one of this build.
void NoteLeftoverPages(BuildState& state) {
    std::vector<std::pair<long long, Text>> left;
    const long long last = static_cast<long long>(state.PageName.size());
    std::vector<TextView> names;
    CachedMatches(state.Cache, state.ProjectFolder, Text(kPageFileStart) + "*" + Text(kPageFileEnd),
                  names);
    for (const TextView name : names) {
        const long long number = PageNumberOf(name);
        if (number > last) left.emplace_back(number, Text(name));
    }
    std::sort(left.begin(), left.end());
    for (const auto& [number, name] : left)
        AddWarningLine(state, name + " is left from an earlier build");
}

// Redirect pages of the project folder that this build did not write: the
// .html files whose whole content is a redirect line of this program.
void NoteLeftoverRedirects(BuildState& state) {
    std::vector<TextView> names;
    CachedMatches(state.Cache, state.ProjectFolder, "*.htm*", names);
    Text bytes;
    for (const TextView name : names) {
        if (!EndsWithIgnoringCase(name, ".html") && !EndsWithIgnoringCase(name, ".htm")) continue;
        if (PageNumberOf(name) > 0 || IsOutputName(state, name)) continue;
        FileIdentity identity;
        if (!ReadFileBytes(state.ProjectFolder + Text(name), bytes, &identity)) continue;
        if (identity.Known && state.Checks.Outputs.count({identity.Volume, identity.Index}) != 0) {
            continue;
        }
        const long long target = RedirectTarget(bytes);
        if (target < 0) continue;
        const long long pages = static_cast<long long>(state.PageName.size());
        Text line = ReadableText(name) +
                    " is a redirect page left from an earlier build: it leads to " +
                    PageFileName(target - 1);
        line += target >= 1 && target <= pages
                    ? ", now " + ReadableText(state.PageTitle[static_cast<size_t>(target - 1)])
                    : ", which this build does not write";
        AddWarningLine(state, std::move(line));
    }
}

}  // namespace

// The name of a page written by the build: "page<N>.html" with N from 1 and
// no leading zero, in any letter case; 0 for any other name.
long long PageNumberOf(TextView name) {
    const size_t start = kPageFileStart.size();
    const size_t end = kPageFileEnd.size();
    if (name.size() <= start + end ||
        !EqualIgnoringAsciiCase(name.substr(0, start), kPageFileStart) ||
        !EqualIgnoringAsciiCase(name.substr(name.size() - end), kPageFileEnd)) {
        return 0;
    }
    const TextView digits = name.substr(start, name.size() - start - end);
    if (digits[0] == '0') return 0;
    return std::max(DecimalValue(digits), 0LL);
}

void NoteLeftoverFiles(BuildState& state) {
    NoteLeftoverPages(state);
    NoteLeftoverRedirects(state);
    NoteLeftoverSiteFiles(state);
}
