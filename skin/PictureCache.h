#pragma once

// The per-user cache of what the start-up makes from the skin's pictures: decoded pixels and
// the mask's region. Reading an entry back costs a fraction of decoding the JPEG again.
//
// An entry is trusted only when everything checks: its marker and kind, the source it says
// it was made from (path, size, modification time and a hash of the file's bytes, compared
// with the file as it is now), its lengths (a truncated or padded entry fails) and a
// checksum over the whole entry. Anything else is a miss, and the caller decodes the
// picture and writes the entry anew. Entries are written whole to a temporary file and
// renamed; a folder that cannot be written just means no cache.
//
// Entries are for this machine only: numbers are stored in its own byte order.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/SkinLayout.h"

namespace trq::skin {

// A 64-bit hash of bytes, a word at a time: quick enough for megabytes at start-up; it finds
// damage and changed files, it is no defence against someone forging an entry.
std::uint64_t HashBytes(std::string_view bytes);

// What an entry is made from: the source file as it is now.
struct CacheSource {
    std::string path;  // the source file's path, as the program names it
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;    // modification time, nanoseconds of the file clock
    std::uint64_t contentHash = 0;  // HashBytes of the file's bytes
    friend bool operator==(const CacheSource&, const CacheSource&) = default;
};

// The source for `path` whose bytes were just read as `bytes`; nullopt when the file cannot
// be looked at (it then has no entry to trust).
std::optional<CacheSource> DescribeCacheSource(const std::filesystem::path& path,
                                               std::string_view bytes);

enum class CacheKind : std::uint32_t { Pixels = 1, Mask = 2 };

// Decoded pixels: `width` x `height`, four bytes a pixel, rows without padding, at `offset`
// of the entry's bytes (a multiple of 16, so the bytes can be used in place).
struct CachedPixels {
    int width = 0;
    int height = 0;
    std::size_t offset = 0;
};

// A mask's window region as its rectangles (in the order the region keeps them) and the
// mask picture's size.
struct CachedMask {
    int width = 0;
    int height = 0;
    std::vector<SkinRect> rects;
    friend bool operator==(const CachedMask&, const CachedMask&) = default;
};

// The largest side of cached pixels or a cached mask; larger entries are not trusted.
inline constexpr int kMaxCachedSide = 4096;

std::string EncodePixelsEntry(const CacheSource& source, int width, int height,
                              std::string_view pixels);
// The pixels of an entry made from `source`, nullopt unless every check passes.
std::optional<CachedPixels> DecodePixelsEntry(std::string_view entry, const CacheSource& source);

std::string EncodeMaskEntry(const CacheSource& source, const CachedMask& mask);
std::optional<CachedMask> DecodeMaskEntry(std::string_view entry, const CacheSource& source);

// One cache folder. An empty folder is no cache: reads miss, writes do nothing.
class PictureCache {
  public:
    PictureCache() = default;
    explicit PictureCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool Enabled() const { return !folder_.empty(); }
    const std::filesystem::path& Folder() const { return folder_; }

    // The entry's file for a source and kind: named after a hash of the source's path, so
    // each source has one entry of each kind, replaced when the source changes.
    std::filesystem::path EntryPath(const CacheSource& source, CacheKind kind) const;

    // The entry's bytes, unchecked (the Decode functions check them); nullopt when there is
    // none or it cannot be read.
    std::optional<std::string> Read(const CacheSource& source, CacheKind kind) const;

    // Replaces the entry, whole or not at all; failures are silent (the next start decodes
    // again). Also clears temporaries left by a writer that died, and the entries of
    // sources that are gone (a skin folder moved or deleted), so the folder does not grow.
    void Write(const CacheSource& source, CacheKind kind, std::string_view entry) const;

  private:
    void RemoveOrphans() const;

    std::filesystem::path folder_;
};

}  // namespace trq::skin
