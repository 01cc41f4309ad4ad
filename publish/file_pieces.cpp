// publish/file_pieces.cpp -- the site's files read in pieces: a publish
// hashes and copies files of any size holding one piece at a time.
#include <algorithm>

#include "common/sha256.h"
#include "publish/publish_state.h"

namespace {

constexpr size_t kPieceBytes = 1 << 20;

// Reads the file piece by piece, hashing each and writing it to the copy
// when there is one; false when a piece cannot be read (the file grew
// shorter) or written.
bool ReadInPieces(const Text& path, PlatformFile* copy, long long& size, Text& hash) {
    PlatformFile file;
    if (!OpenForReading(path, file)) return false;
    Sha256State state;
    Sha256Start(state);
    Text piece(kPieceBytes, '\0');
    bool ok = true;
    long long at = 0;
    while (ok && at < file.LengthAtOpen) {
        const size_t count =
            static_cast<size_t>(std::min<long long>(file.LengthAtOpen - at, kPieceBytes));
        ok = PlatformReadAt(file, at, piece.data(), count) &&
             (copy == nullptr || PlatformWriteAt(*copy, at, piece.data(), count));
        if (ok) Sha256Add(state, TextView(piece.data(), count));
        at += static_cast<long long>(count);
    }
    PlatformClose(file);
    if (!ok) return false;
    size = at;
    hash = Sha256Finish(state);
    return true;
}

}  // namespace

bool HashFileInPieces(const Text& path, long long& size, Text& hash) {
    return ReadInPieces(path, nullptr, size, hash);
}

bool CopyFileInPieces(const Text& from, PlatformFile& to, long long& size, Text& hash) {
    return ReadInPieces(from, &to, size, hash);
}
