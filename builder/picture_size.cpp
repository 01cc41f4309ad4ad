// builder/picture_size.cpp -- a picture's width and height, read from its
// first bytes by stb_image's stbi_info (Debian's libstb-dev), for PNG, JPEG
// and GIF. This file alone compiles the library; its header is taken as a
// system header so that our warnings are not its.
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

#include "builder/build_state.h"

namespace {

// Enough for the header of a PNG or GIF and for the markers that come
// before a JPEG's frame header in all but the largest metadata.
constexpr size_t kHeaderBytes = 16 * 1024;

// A JPEG with Exif data may be turned by its orientation, or sized by its
// resolution, when the browser shows it: its stored size is not the one
// shown. Such a picture's size counts as unknown.
bool MayBeShownAtAnotherSize(TextView bytes) {
    const bool jpeg = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8';
    return jpeg && bytes.find(TextView("Exif\0\0", 6)) != TextView::npos;
}

}  // namespace

bool ReadPictureSize(const Text& path, Text& room, PictureSize& size) {
    if (!ReadFirstBytes(path, kHeaderBytes, room) || room.empty()) return false;
    if (MayBeShownAtAnotherSize(room)) return false;
    int width = 0;
    int height = 0;
    int components = 0;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(room.data());
    if (stbi_info_from_memory(bytes, static_cast<int>(room.size()), &width, &height, &components) ==
            0 ||
        width <= 0 || height <= 0) {
        return false;
    }
    size.Width = width;
    size.Height = height;
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
