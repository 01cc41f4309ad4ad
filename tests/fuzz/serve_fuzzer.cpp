// The preview server's request handling under libFuzzer: the request-head
// reader, the Host and events checks, the path rules and the range parser,
// each given the input as a client could send it, with the invariants the
// server relies on:
// - a head's length never passes its input;
// - a path the rules accept stays under the served folder: it begins with
//   the folder, and no component of the rest is empty, "." or "..", or holds
//   a backslash or a colon;
// - a range taken has first <= last < size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "serve/http_messages.h"
#include "serve/served_files.h"

namespace {

const Text kFolder = "/served/project/";
constexpr int kPort = 8470;
constexpr long long kSizes[] = {0, 1, 2, 100, 1048576, 9000000000000000000LL};

void Fail(const char* what, TextView input) {
    std::fprintf(stderr, "invariant broken: %s\ninput: %.*s\n", what,
                 static_cast<int>(input.size()), input.data());
    std::abort();
}

void CheckPath(const Text& requestPath) {
    Text file;
    if (!ServedFilePath(kFolder, requestPath, file)) return;
    if (file.compare(0, kFolder.size(), kFolder) != 0) Fail("the path leaves the folder", file);
    const TextView rest = TextView(file).substr(kFolder.size());
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('/', start);
        const TextView component = rest.substr(start, end == TextView::npos ? end : end - start);
        if (component.empty() || component == "." || component == ".." ||
            component.find_first_of("\\:") != TextView::npos)
            Fail("a path component that could leave the folder", file);
        if (end == TextView::npos) break;
        start = end + 1;
    }
}

void CheckRange(TextView range) {
    for (const long long size : kSizes) {
        long long first = -1;
        long long last = -1;
        if (AskedRange(range, size, first, last) != RangeAsked::One) continue;
        if (first < 0 || first > last || last >= size) Fail("a range outside the file", range);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TextView input(reinterpret_cast<const char*>(data), size);
    const size_t length = HeadLength(input);
    if (length > input.size()) Fail("a head longer than its input", input);
    HeadTooLong(input);
    RequestHead request;
    if (ReadRequestHead(length != 0 ? input.substr(0, length) : input, request) == 0) {
        HostRefusal(request, kPort);
        IsOwnPageRequest(request.FetchSite, request.Origin, kPort);
        CheckPath(request.Path);
        CheckRange(request.Range);
    }
    // The same rules given the bytes whole, as a path and a range would be.
    IsPreviewHost(input, kPort);
    IsOwnPageRequest(input, input, kPort);
    CheckPath(Text(input));
    CheckRange(input);
    return 0;
}
