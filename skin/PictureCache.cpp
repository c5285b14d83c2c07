/*
 * Builds, checks and stores cache entries for the skin's decoded pictures and mask regions. Each
 * entry is a fixed 56-byte header, the source path padded to 16 bytes, a payload and an 8-byte
 * checksum. The Encode functions write entries with Begin, then the payload, then Finish. The
 * Decode functions take them apart with ReadHeader plus a size check of their own kind.
 * PictureCache turns a source into a file name and hands the bytes to the file layer. Write also
 * prunes leftover temporaries and entries whose source file no longer exists.
 */
#include "skin/PictureCache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/FileIo.h"

namespace trq::skin {
namespace {

constexpr std::string_view kMagic = "TRQPICC1";
// Header offsets: kind at 8, path length at 12, size 16, modification time 24, content hash 32,
// width 40, height 44, count 48.
constexpr std::size_t kHeaderBytes = 56;  // magic and the fixed fields, before the path
constexpr std::size_t kChecksumBytes = 8;
constexpr std::size_t kRectBytes = 16;
constexpr std::size_t kMostPathBytes = 4096;
// Payload limits used to reject oversized entries before any multiplication or allocation that
// depends on a stored count.
constexpr std::uint64_t kMostPixelBytes = std::uint64_t{kMaxCachedSide} * kMaxCachedSide * 4;
// A mask of the largest size has at most one rectangle per window run of each row.
constexpr std::uint64_t kMostRects = std::uint64_t{kMaxCachedSide} * (kMaxCachedSide / 2 + 1);

constexpr std::uint64_t kPrime1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;

// One mixing step shared by HashBytes' lanes and its final fold; every input word passes through
// one multiply, one rotate and one more multiply.
std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane ^ (word * kPrime2), 31) * kPrime1;
}

std::uint64_t Load64(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Rounds up to a multiple of 16, e.g. 76 becomes 80 and 80 stays 80.
std::size_t PaddedTo16(std::size_t n) {
    return (n + 15) / 16 * 16;
}

// Fields as stored in an entry; path views the entry's own bytes, so a Header must not outlive the
// string it was read from.
struct Header {
    CacheKind kind{};
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t contentHash = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t count = 0;
    std::string_view path;
    // Start of the payload: the header plus the path, rounded up to 16.
    std::size_t payloadOffset = 0;
};

// Writes and reads raw native-order bytes; memcpy avoids unaligned access at any offset.
template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T>
T Get(std::string_view in, std::size_t at) {
    T value{};
    std::memcpy(&value, in.data() + at, sizeof(T));
    return value;
}

// Writes everything before the payload. count is the payload's element count (bytes for pixels,
// rectangles for a mask), while payloadBytes only sizes the reservation.
std::string Begin(const CacheSource& source, CacheKind kind, std::uint32_t width,
                  std::uint32_t height, std::uint64_t count, std::size_t payloadBytes) {
    std::string out;
    out.reserve(kHeaderBytes + PaddedTo16(source.path.size()) + payloadBytes + kChecksumBytes);
    out.append(kMagic);
    Put(out, static_cast<std::uint32_t>(kind));
    Put(out, static_cast<std::uint32_t>(source.path.size()));
    Put(out, source.size);
    Put(out, source.modifiedNs);
    Put(out, source.contentHash);
    Put(out, width);
    Put(out, height);
    Put(out, count);
    out.append(source.path);
    // Zero padding after the path, so the payload starts on a 16-byte boundary; a 20-byte path
    // ends at 76 and the payload starts at 80.
    out.resize(PaddedTo16(out.size()), '\0');
    return out;
}

// The checksum covers every byte written before it, header and padding included, and is always the
// last 8 bytes.
void Finish(std::string& out) {
    Put(out, HashBytes(out));
}

// The header of an entry of `kind` made from `source`, when the entry is whole (its checksum
// holds) and names exactly that source.
std::optional<Header> ReadHeader(std::string_view entry, CacheKind kind,
                                 const CacheSource& source) {
    // Size and magic come first so that the checksum read further on never runs past the entry.
    if (entry.size() < kHeaderBytes + kChecksumBytes || entry.substr(0, 8) != kMagic) {
        return std::nullopt;
    }
    const std::string_view body = entry.substr(0, entry.size() - kChecksumBytes);
    // The checksum is checked before any field is trusted, so every later check works on bytes
    // that were written together.
    if (Get<std::uint64_t>(entry, body.size()) != HashBytes(body)) return std::nullopt;
    Header h;
    h.kind = static_cast<CacheKind>(Get<std::uint32_t>(entry, 8));
    const auto pathBytes = Get<std::uint32_t>(entry, 12);
    h.size = Get<std::uint64_t>(entry, 16);
    h.modifiedNs = Get<std::int64_t>(entry, 24);
    h.contentHash = Get<std::uint64_t>(entry, 32);
    h.width = Get<std::uint32_t>(entry, 40);
    h.height = Get<std::uint32_t>(entry, 44);
    h.count = Get<std::uint64_t>(entry, 48);
    // The path length is capped before it feeds any offset arithmetic.
    if (h.kind != kind || pathBytes > kMostPathBytes) return std::nullopt;
    h.payloadOffset = PaddedTo16(kHeaderBytes + pathBytes);
    // Keeps the path and the payload offset inside the checksummed body; together with the
    // caller's exact-size check this bounds every later read.
    if (h.payloadOffset > body.size()) return std::nullopt;
    h.path = entry.substr(kHeaderBytes, pathBytes);
    // Any change to the source file's path, size, time or content hash turns the entry into a
    // miss.
    if (h.path != source.path || h.size != source.size || h.modifiedNs != source.modifiedNs ||
        h.contentHash != source.contentHash) {
        return std::nullopt;
    }
    // A zero or oversized side is a miss, which also keeps width times height times 4 within
    // kMostPixelBytes.
    if (h.width == 0 || h.height == 0 || h.width > kMaxCachedSide || h.height > kMaxCachedSide) {
        return std::nullopt;
    }
    return h;
}

}  // namespace

// Whole 32-byte blocks feed four lanes, one word each. The lanes fold into the length, then the
// leftover 8-byte words follow. A last partial word is tagged with its byte count in the top byte.
// For 45 bytes this gives one block, one word, then 5 bytes tagged with 5 shifted left by 56.
std::uint64_t HashBytes(std::string_view bytes) {
    // Four lanes, so the multiplications of neighbouring words overlap.
    std::array<std::uint64_t, 4> lanes{kPrime1, kPrime2, ~kPrime1, ~kPrime2};
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 32; left -= 32, at += 32) {
        for (std::size_t i = 0; i < 4; ++i)
            lanes[i] = Mix(lanes[i], Load64(at + 8 * i));
    }
    // Seeding with the length separates inputs that differ only in trailing zero bytes.
    std::uint64_t h = bytes.size();
    for (const std::uint64_t lane : lanes)
        h = Mix(h, lane);
    for (; left >= 8; left -= 8, at += 8)
        h = Mix(h, Load64(at));
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        h = Mix(h, word ^ (std::uint64_t{left} << 56));
    }
    // Final avalanche so that nearby inputs spread over all 64 bits, which matters because
    // EntryPath uses the whole value as a file name.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

// The caller passes the bytes it just read, so the hash describes the same content that gets
// decoded.
std::optional<CacheSource> DescribeCacheSource(const std::filesystem::path& path,
                                               std::string_view bytes) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    CacheSource source;
    source.path = path.string();
    source.size = bytes.size();
    // The count is in the file clock's own epoch; it is only ever compared with an equal value,
    // never converted to wall time.
    source.modifiedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    source.contentHash = HashBytes(bytes);
    return source;
}

std::string EncodePixelsEntry(const CacheSource& source, int width, int height,
                              std::string_view pixels) {
    // For pixels the header count is the payload's byte count, so the decoder can check it against
    // width times height times 4.
    std::string out = Begin(source, CacheKind::Pixels, static_cast<std::uint32_t>(width),
                            static_cast<std::uint32_t>(height), pixels.size(), pixels.size());
    out.append(pixels);
    Finish(out);
    return out;
}

std::optional<CachedPixels> DecodePixelsEntry(std::string_view entry, const CacheSource& source) {
    const std::optional<Header> h = ReadHeader(entry, CacheKind::Pixels, source);
    if (!h) return std::nullopt;
    // For example, 2 by 3 pixels give 24 bytes; with an 80-byte payload offset the entry must then
    // be exactly 112 bytes.
    const std::uint64_t bytes = std::uint64_t{h->width} * h->height * 4;
    if (bytes > kMostPixelBytes || h->count != bytes ||
        entry.size() != h->payloadOffset + bytes + kChecksumBytes) {
        return std::nullopt;
    }
    // Returns only the offset; the caller reads the pixels in place from the entry it still holds.
    return CachedPixels{static_cast<int>(h->width), static_cast<int>(h->height), h->payloadOffset};
}

std::string EncodeMaskEntry(const CacheSource& source, const CachedMask& mask) {
    // Each rectangle is stored as four 32-bit values, x, y, width and height, in that order.
    std::string out = Begin(source, CacheKind::Mask, static_cast<std::uint32_t>(mask.width),
                            static_cast<std::uint32_t>(mask.height), mask.rects.size(),
                            mask.rects.size() * kRectBytes);
    for (const SkinRect& r : mask.rects) {
        Put(out, r.x);
        Put(out, r.y);
        Put(out, r.width);
        Put(out, r.height);
    }
    Finish(out);
    return out;
}

std::optional<CachedMask> DecodeMaskEntry(std::string_view entry, const CacheSource& source) {
    const std::optional<Header> h = ReadHeader(entry, CacheKind::Mask, source);
    if (!h) return std::nullopt;
    // The count is capped before it is multiplied, so the size comparison cannot overflow.
    if (h->count > kMostRects ||
        entry.size() != h->payloadOffset + h->count * kRectBytes + kChecksumBytes) {
        return std::nullopt;
    }
    CachedMask mask;
    mask.width = static_cast<int>(h->width);
    mask.height = static_cast<int>(h->height);
    mask.rects.reserve(h->count);
    for (std::size_t i = 0; i < h->count; ++i) {
        const std::size_t at = h->payloadOffset + i * kRectBytes;
        // Rectangles are checked one by one while reading, so a bad one anywhere rejects the whole
        // entry.
        const SkinRect r{Get<std::int32_t>(entry, at), Get<std::int32_t>(entry, at + 4),
                         Get<std::int32_t>(entry, at + 8), Get<std::int32_t>(entry, at + 12)};
        // Inside the mask, and in the banded form a region keeps: rows of rectangles of one
        // top and height, left to right without touching, each row below the last.
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x > mask.width - r.width ||
            r.y > mask.height - r.height) {
            // The bounds are written as subtractions: width is known to be positive and the mask
            // side is at most 4096, so nothing overflows.
            return std::nullopt;
        }
        if (!mask.rects.empty()) {
            const SkinRect& p = mask.rects.back();
            // Within a band the left edge must lie strictly beyond the previous right edge, so
            // touching rectangles are rejected as well as overlapping ones.
            const bool sameBand = r.y == p.y && r.height == p.height && r.x > p.x + p.width;
            // A new band may start anywhere at or below the previous band's bottom.
            const bool nextBand = r.y >= p.y + p.height;
            if (!sameBand && !nextBand) return std::nullopt;
        }
        mask.rects.push_back(r);
    }
    return mask;
}

// The name is 16 lowercase hex digits of the path's hash, most significant digit first, followed
// by the kind's extension.
std::filesystem::path PictureCache::EntryPath(const CacheSource& source, CacheKind kind) const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t h = HashBytes(source.path);
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        name[static_cast<std::size_t>(i)] = kHex[h & 15];
    name += kind == CacheKind::Pixels ? ".pixels" : ".mask";
    return folder_ / name;
}

std::optional<std::string> PictureCache::Read(const CacheSource& source, CacheKind kind) const {
    if (!Enabled()) return std::nullopt;
    // Largest valid entry: the header, the longest path with up to 16 bytes of padding, the larger
    // payload of the two kinds, and the checksum.
    const std::uint64_t most = kHeaderBytes + kMostPathBytes + 16 +
                               std::max(kMostPixelBytes, kMostRects * kRectBytes) + kChecksumBytes;
    base::FileBytes file = base::ReadFileBounded(EntryPath(source, kind), most);
    if (!file.result.ok()) return std::nullopt;
    return std::move(file.bytes);
}

void PictureCache::Write(const CacheSource& source, CacheKind kind, std::string_view entry) const {
    if (!Enabled()) return;
    // The cleanup runs before every write, so the folder is pruned whenever anything new is
    // stored.
    base::RemoveStaleTempFiles(folder_);
    RemoveOrphans();
    (void)base::WriteFileAtomically(EntryPath(source, kind), entry);
}

void PictureCache::RemoveOrphans() const {
    // Iteration stops at the first directory error; a missing folder just skips the cleanup.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != ".pixels" && path.extension() != ".mask") continue;
        std::ifstream in(path, std::ios::binary);
        char header[kHeaderBytes];
        // Files too short for a header, without the magic or with an impossible path length are
        // left alone; the checksum is not checked here.
        if (!in.read(header, sizeof header)) continue;
        const std::string_view fixed(header, sizeof header);
        if (fixed.substr(0, 8) != kMagic) continue;
        const auto pathBytes = Get<std::uint32_t>(fixed, 12);
        if (pathBytes == 0 || pathBytes > kMostPathBytes) continue;
        std::string sourcePath(pathBytes, '\0');
        if (!in.read(sourcePath.data(), pathBytes)) continue;
        std::error_code gone;
        // An entry is removed only when the source is known to be absent; if the existence check
        // itself fails, the entry stays.
        if (!std::filesystem::exists(sourcePath, gone) && !gone) {
            std::filesystem::remove(path, gone);
        }
    }
}

}  // namespace trq::skin
