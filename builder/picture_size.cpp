// builder/picture_size.cpp -- a picture's width and height, read from its
// first bytes by stb_image's stbi_info (Debian's libstb-dev), for PNG, JPEG
// and GIF, and by libwebp's WebPGetInfo (third_party/libwebp) for WebP. This
// file alone compiles stb_image; both headers are taken as system headers so
// that our warnings are not theirs.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
// gcc warns of the library's code once it is inlined into ours, which the
// system-header rule does not cover.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb_image.h>
#include <webp/decode.h>

#include "builder/build_state.h"

namespace {

// Enough for the header of a PNG or GIF and for the markers that come
// before a JPEG's frame header in all but the largest metadata.
constexpr size_t kHeaderBytes = 16 * 1024;

bool IsWebP(TextView bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

// A JPEG or WebP with Exif data may be turned by its orientation, or sized by
// its resolution, when the browser shows it: its stored size is not the one
// shown. Such a picture's size counts as unknown. A WebP's extended header
// (VP8X) flags the Exif data it holds.
bool MayBeShownAtAnotherSize(TextView bytes) {
    constexpr uint8_t kWebPExifFlag = 0x08;
    const bool jpeg = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8';
    if (jpeg) return bytes.find(TextView("Exif\0\0", 6)) != TextView::npos;
    return IsWebP(bytes) && bytes.size() > 20 && bytes.substr(12, 4) == "VP8X" &&
           (static_cast<uint8_t>(bytes[20]) & kWebPExifFlag) != 0;
}

bool ReadWebPSize(TextView bytes, int& width, int& height) {
    return WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width,
                       &height) != 0;
}

bool ReadStbSize(TextView bytes, int& width, int& height) {
    int components = 0;
    return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &width, &height, &components) != 0;
}

}  // namespace

bool ReadPictureSize(const Text& path, Text& room, PictureSize& size) {
    if (!ReadFirstBytes(path, kHeaderBytes, room) || room.empty()) return false;
    if (MayBeShownAtAnotherSize(room)) return false;
    int width = 0;
    int height = 0;
    const bool read =
        IsWebP(room) ? ReadWebPSize(room, width, height) : ReadStbSize(room, width, height);
    if (!read || width <= 0 || height <= 0) return false;
    size.Width = width;
    size.Height = height;
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
