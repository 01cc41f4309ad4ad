// Test support: temporary project folders, raw file bytes, tree comparison.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end of
// the test unless PAGLOOM_KEEP_TEMP is set.
struct TempFolder {
    fs::path Path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The folder as a program text, with a trailing separator.
    std::string Text() const;
};

std::string ReadBytes(const fs::path& path);
void WriteBytesTo(const fs::path& path, const std::string& bytes);
// Every regular file below the folder, by its relative path with "/".
std::map<std::string, std::string> ReadTree(const fs::path& folder);
// Empty when equal; otherwise where and how the two first differ, with
// CR, LF, TAB and zero bytes made visible.
std::string DescribeDifference(const std::string& name, const std::string& expected,
                               const std::string& actual);
// A completion message without its "Warnings:" section, for the tests of
// what comes before it.
std::string WithoutWarnings(const std::string& message);
// The platform's separator for paths given to the program.
std::string NativeSeparator();
