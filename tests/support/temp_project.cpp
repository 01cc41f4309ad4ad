#include "support/temp_project.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteBytesTo(const fs::path& path, const std::string& bytes) {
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
