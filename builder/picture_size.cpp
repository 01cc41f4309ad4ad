// builder/picture_size.cpp -- a picture's width and height, read from its
// first bytes by stb_image's stbi_info (third_party/stb), for PNG, JPEG and
// GIF, and by libwebp's WebPGetInfo (third_party/libwebp) for WebP; and a
// picture's pixels decoded, resized by stb_image_resize and written as WebP
// by libwebp's encoder, for the popups' smaller copies. This file alone
// compiles stb's libraries; all headers are taken as system headers so that
// our warnings are not theirs. Every function here may run on several
// threads at once: none keeps state of its own (stb's failure texts are
// left out), and libwebp's lazy set-up is done once before the threads
// start (PrepareSizedCopies).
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
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>
#include <webp/decode.h>
#include <webp/encode.h>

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

namespace {

constexpr int kRgba = 4;
// Lossy WebP at this quality keeps a screenshot's text sharp at a quarter
// of a PNG's bytes or less.
constexpr float kCopyQuality = 80;

bool TakePixels(unsigned char* rgba, int width, int height, PicturePixels& pixels) {
    if (rgba == nullptr || width <= 0 || height <= 0) return false;
    pixels.Width = width;
    pixels.Height = height;
    pixels.Rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) *
                                        static_cast<size_t>(kRgba));
    return true;
}

}  // namespace

bool DecodePicture(TextView bytes, PicturePixels& pixels) {
    int width = 0;
    int height = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (IsWebP(bytes)) {
        uint8_t* rgba = WebPDecodeRGBA(data, bytes.size(), &width, &height);
        const bool taken = TakePixels(rgba, width, height, pixels);
        WebPFree(rgba);
        return taken;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    int components = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &width, &height,
                                          &components, kRgba);
    const bool taken = TakePixels(rgba, width, height, pixels);
    stbi_image_free(rgba);
    return taken;
}

// The height keeps the picture's proportions, rounded, at least one pixel.
bool ResizePicture(const PicturePixels& from, int width, PicturePixels& to) {
    if (from.Width <= 0 || width <= 0) return false;
    const long long height =
        (static_cast<long long>(from.Height) * width + from.Width / 2) / from.Width;
    to.Width = width;
    to.Height = static_cast<int>(height < 1 ? 1 : height);
    to.Rgba.assign(static_cast<size_t>(to.Width) * static_cast<size_t>(to.Height) * kRgba, 0);
    return stbir_resize_uint8_srgb(from.Rgba.data(), from.Width, from.Height, 0, to.Rgba.data(),
                                   to.Width, to.Height, 0, kRgba, 3, 0) != 0;
}

// A picture without transparent pixels is written without an alpha plane.
bool EncodeWebP(const PicturePixels& pixels, Text& bytes) {
    uint8_t* output = nullptr;
    const size_t size = WebPEncodeRGBA(pixels.Rgba.data(), pixels.Width, pixels.Height,
                                       pixels.Width * kRgba, kCopyQuality, &output);
    const bool encoded = size > 0 && output != nullptr;
    if (encoded) bytes.assign(reinterpret_cast<const char*>(output), size);
    WebPFree(output);
    return encoded;
}

// libwebp sets up its tables and its processor's functions when it is
// first asked for each kind of work, in static variables that nothing
// guards: a small picture encoded and decoded here, with transparency and
// without loss, does all of it once, so that the threads only read them.
void PrepareSizedCopies() {
    uint8_t rgba[4 * 4 * kRgba];
    for (size_t i = 0; i < sizeof rgba; ++i)
        rgba[i] = static_cast<uint8_t>(i * 37);
    uint8_t* lossy = nullptr;
    uint8_t* lossless = nullptr;
    const size_t lossySize = WebPEncodeRGBA(rgba, 4, 4, 4 * kRgba, kCopyQuality, &lossy);
    const size_t losslessSize = WebPEncodeLosslessRGBA(rgba, 4, 4, 4 * kRgba, &lossless);
    int width = 0;
    int height = 0;
    WebPFree(WebPDecodeRGBA(lossy, lossySize, &width, &height));
    WebPFree(WebPDecodeRGBA(lossless, losslessSize, &width, &height));
    WebPFree(lossy);
    WebPFree(lossless);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
