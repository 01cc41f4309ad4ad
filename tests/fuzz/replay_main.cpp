// Replays the fuzzer's inputs without libFuzzer: every file named on the
// command line, and every file in every folder named there (in name order),
// goes through the same whole-build checks once. Built by every test build,
// so the corpus and the kept regressions run under each compiler and the
// sanitizers too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path named = fs::absolute(argv[i]);
        if (fs::is_directory(named)) {
            std::vector<fs::path> inFolder;
            for (const auto& entry : fs::directory_iterator(named)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                    inFolder.push_back(entry.path());
                }
            }
            std::sort(inFolder.begin(), inFolder.end());
            inputs.insert(inputs.end(), inFolder.begin(), inFolder.end());
        } else if (fs::is_regular_file(named)) {
            inputs.push_back(named);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    // Every input is read first: the checks work inside a sandbox folder of
    // their own, which becomes the current folder.
    std::vector<std::string> contents;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::fprintf(stderr, "replaying %s\n", inputs[i].c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(contents[i].data()),
                               contents[i].size());
    }
    std::printf("%zu inputs replayed, every build invariant held\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
