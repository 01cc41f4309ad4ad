#include "support/temp_project.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string Visible(const std::string& bytes) {
    std::string shown;
    for (char c : bytes) {
        switch (c) {
            case '\r':
                shown += "\\r";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\0':
                shown += "\\0";
                break;
            default:
                shown += c;
        }
    }
    return shown;
}

// The file a path names, when its narrow parts are program texts. On
// Windows std::filesystem takes narrow text as Latin-1, while the program
// converts with the system code page: the two differ in the bytes 0x80 to
// 0x9F (0x82 is U+201A in code page 1252, U+0082 in Latin-1), so those are
// converted again here.
fs::path OnDisk(const fs::path& path) {
#ifdef _WIN32
    std::wstring wide = path.wstring();
    for (wchar_t& c : wide) {
        if (c < 0x80 || c > 0x9F) continue;
        const char byte = static_cast<char>(c);
        wchar_t converted = 0;
        if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &converted, 1) == 1) c = converted;
    }
    return fs::path(wide);
#else
    return path;
#endif
}

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    Path = fs::temp_directory_path() /
           ("pagloom-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(Path);
}

TempFolder::~TempFolder() {
    if (std::getenv("PAGLOOM_KEEP_TEMP") != nullptr) return;
    std::error_code ignored;
    fs::permissions(Path, fs::perms::all, fs::perm_options::add, ignored);
    fs::remove_all(Path, ignored);
}

std::string TempFolder::Text() const {
    return Path.string() + NativeSeparator();
}

std::string NativeSeparator() {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(OnDisk(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteBytesTo(const fs::path& name, const std::string& bytes) {
    const fs::path path = OnDisk(name);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> ReadTree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        tree[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path());
    }
    return tree;
}

std::string DescribeDifference(const std::string& name, const std::string& expected,
                               const std::string& actual) {
    if (expected == actual) return std::string();
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    std::ostringstream out;
    out << name << ": first difference at byte " << at << " (expected " << expected.size()
        << " bytes, got " << actual.size() << ")\n  expected: ..."
        << Visible(expected.substr(from, 80)) << "...\n  actual:   ..."
        << Visible(actual.substr(from, 80)) << "...";
    return out.str();
}

std::string WithoutWarnings(const std::string& message) {
    return message.substr(0, message.find("\r\rWarnings:"));
}
