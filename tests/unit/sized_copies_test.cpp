// The popups' smaller copies of their wide pictures: made on the first
// build, neither made nor touched by a rebuild with the same pictures,
// made again for a changed picture alone, removed with their picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "support/site_build.h"

namespace {

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
           BigEndian(Crc32(type + data));
}

// An RGB picture of that size in a PNG whose pixels are stored without
// compression (one deflate block holds them all: the pictures here are
// small); the seed shades it.
std::string Png(int width, int height, int seed) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        for (int x = 0; x < width; ++x) {
            rows += static_cast<char>(x * 255 / width);
            rows += static_cast<char>(seed * 40 + y);
            rows += static_cast<char>(255 - x * 255 / width);
        }
    }
    uint32_t a = 1;
    uint32_t b = 0;
    for (const char c : rows) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    const auto size = static_cast<uint16_t>(rows.size());
    std::string zlib = "\x78\x01\x01";
    zlib += {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8),
             static_cast<char>(~size & 0xFF), static_cast<char>((~size >> 8) & 0xFF)};
    zlib += rows + BigEndian((b << 16) | a);
    const std::string header = BigEndian(static_cast<uint32_t>(width)) +
                               BigEndian(static_cast<uint32_t>(height)) +
                               std::string("\x08\x02\0\0\0", 5);
    return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", "");
}

const char* const kScript = "WEBSITE:S\r\nPAGENAME:p\r\nSCREENSHOT\r\n#\r\n";

struct CopyRow {
    const char* Name;
    bool There;
};

void ExpectCopies(const TempFolder& folder, std::initializer_list<CopyRow> rows) {
    for (const CopyRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(fs::exists(folder.Path / "img" / "sized" / row.Name), row.There);
    }
}

}  // namespace

TEST(SizedCopies, MadeOnceAgainForAChangedPictureAndRemovedWithTheirPicture) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
    const fs::path img = folder.Path / "img";
    // Eight pictures, so that several workers make copies at once: one 1000
    // pixels wide (two copies), six of 700 (one each), one of 480 (none).
    WriteBytesTo(img / "p_screenshot1.png", Png(1000, 3, 1));
    for (int k = 2; k <= 7; ++k)
        WriteBytesTo(img / ("p_screenshot" + std::to_string(k) + ".png"), Png(700, 3, k));
    WriteBytesTo(img / "p_screenshot8.png", Png(480, 3, 8));
    WriteBytesTo(img / "sized" / "notes.txt", "the author's own");
    Built built = BuildSiteScript(folder, kScript);
    ASSERT_TRUE(built.Complete) << built.Message;
    ExpectCopies(folder, {{"p_screenshot1.png.480.webp", true},
                          {"p_screenshot1.png.960.webp", true},
                          {"p_screenshot7.png.480.webp", true},
                          {"p_screenshot7.png.960.webp", false},
                          {"p_screenshot8.png.480.webp", false}});
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_NE(page.find(" srcset=\"img/sized/p_screenshot1.png.480.webp 480w, "
                        "img/sized/p_screenshot1.png.960.webp 960w, img/p_screenshot1.png 1000w\" "
                        "sizes=\"(max-width: 1030px) calc(100vw - 30px), 1000px\""),
              std::string::npos);
    // The publish sends the copies that the pages name.
    SiteFiles site;
    CollectSiteFiles(built.State, folder.Text() + "site.build.txt", site);
    for (const char* name :
         {"img/sized/p_screenshot1.png.480.webp", "img/sized/p_screenshot1.png.960.webp"}) {
        EXPECT_EQ(std::count(site.Names.begin(), site.Names.end(), name), 1) << name;
    }
    EXPECT_NE(page.find("<img src=\"img/p_screenshot8.png\" alt=\"\" loading=\"lazy\" "
                        "style=\"width:480px;aspect-ratio:480/3\"></div>"),
              std::string::npos);

    // Every picture and copy a while ago, the copies after their pictures:
    // a rebuild then makes and touches none.
    const auto now = fs::file_time_type::clock::now();
    const auto picturesTime = now - std::chrono::hours(2);
    const auto copiesTime = now - std::chrono::hours(1);
    // The times as the file system keeps them (Windows to 100 ns).
    std::map<std::string, std::string> before;
    std::map<std::string, fs::file_time_type> times;
    for (const auto& entry : fs::directory_iterator(img)) {
        if (entry.is_regular_file()) fs::last_write_time(entry.path(), picturesTime);
    }
    for (const auto& entry : fs::directory_iterator(img / "sized")) {
        fs::last_write_time(entry.path(), copiesTime);
        before[entry.path().filename().string()] = ReadBytes(entry.path());
        times[entry.path().filename().string()] = fs::last_write_time(entry.path());
    }
    built = BuildSiteScript(folder, kScript);
    ASSERT_TRUE(built.Complete) << built.Message;
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::last_write_time(img / "sized" / name) == times[name]);
        EXPECT_TRUE(ReadBytes(img / "sized" / name) == bytes);
    }

    // A changed picture gets new copies, and only it; a removed picture's
    // copies go, the author's own file stays.
    WriteBytesTo(img / "p_screenshot2.png", Png(700, 3, 9));
    fs::remove(img / "p_screenshot1.png");
    built = BuildSiteScript(folder, kScript);
    ASSERT_TRUE(built.Complete) << built.Message;
    ExpectCopies(folder, {{"p_screenshot1.png.480.webp", false},
                          {"p_screenshot1.png.960.webp", false},
                          {"p_screenshot2.png.480.webp", true},
                          {"notes.txt", true}});
    EXPECT_FALSE(fs::last_write_time(img / "sized" / "p_screenshot2.png.480.webp") ==
                 times["p_screenshot2.png.480.webp"]);
    EXPECT_FALSE(ReadBytes(img / "sized" / "p_screenshot2.png.480.webp") ==
                 before["p_screenshot2.png.480.webp"]);
    for (int k = 3; k <= 7; ++k) {
        const std::string name = "p_screenshot" + std::to_string(k) + ".png.480.webp";
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::last_write_time(img / "sized" / name) == times[name]);
    }
}
