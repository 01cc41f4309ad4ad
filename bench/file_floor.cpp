// bench/file_floor.cpp -- the floor under a build: the system calls that a
// build of the benchmark project cannot do without, and nothing else. It
// writes the given output tree's files into a fresh folder as a build
// writes its pages (create, look at the new file, one write, close, by
// absolute path) and reads the first bytes of every page's screenshots as
// a build reads their sizes, and prints the seconds that took. The files'
// bytes are read before the clock starts.
//
//   pagloom_bench_floor TREE OUT IMG SCREENSHOTS
//
// TREE holds the build's pages (page<N>.html, index.html), OUT is created,
// IMG is the project's img folder with App<N>_screenshot<K>.png.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TreeFile {
    std::string Name;
    std::string Bytes;
    long Page = 0;  // the N of page<N>.html, 0 for any other file
};

long PageNumber(const std::string& name) {
    if (name.rfind("page", 0) != 0 || name.size() < 10) return 0;
    return std::atol(name.c_str() + 4);
}

std::vector<TreeFile> ReadTree(const fs::path& tree) {
    std::vector<TreeFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
        std::ifstream in(entry.path(), std::ios::binary);
        TreeFile file;
        file.Name = entry.path().filename().string();
        file.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file.Page = PageNumber(file.Name);
        files.push_back(std::move(file));
    }
    return files;
}

bool WriteLikeABuild(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info;
    const bool ok = fstat(fd, &info) == 0 &&
                    pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && ok;
}

bool ReadFirstBytes(const std::string& path) {
    static char buffer[16 * 1024];
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = read(fd, buffer, sizeof buffer) >= 0;
    return close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pagloom_bench_floor TREE OUT IMG SCREENSHOTS\n");
        return 2;
    }
    const std::vector<TreeFile> files = ReadTree(argv[1]);
    const std::string out = fs::absolute(argv[2]).string() + "/";
    const std::string img = fs::absolute(argv[3]).string() + "/";
    const int screenshots = std::atoi(argv[4]);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    for (const TreeFile& file : files) {
        if (!WriteLikeABuild(out + file.Name, file.Bytes)) return 1;
        for (int k = 1; file.Page > 0 && k <= screenshots; ++k) {
            const std::string picture =
                "App" + std::to_string(file.Page) + "_screenshot" + std::to_string(k) + ".png";
            if (!ReadFirstBytes(img + picture)) return 1;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return 0;
}
