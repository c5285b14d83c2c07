// The picture cache's entries: what is trusted, and every way an entry can be wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "skin/PictureCache.h"
#include "tests/support/TempDir.h"

namespace trq::skin {
namespace {

namespace fs = std::filesystem;

// Every field is one the decoders compare. The mismatch tests change one field of a copy at a
// time.
CacheSource Source() {
    return CacheSource{"/skins/main_normal.jpg", 1234, 1'700'000'000'123'456'789LL, 0x1234abcdULL};
}

std::string Pixels(int width, int height) {
    // The size is computed in size_t before multiplying, so the product is taken in size_t rather
    // than int.
    std::string pixels(static_cast<std::size_t>(width) * height * 4, '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>(i * 7);
    return pixels;
}

// An 8x6 mask that keeps the rules the decoder checks: bands go top to bottom without overlap,
// rectangles in a band share top and height, and they do not touch along x.
CachedMask Mask() {
    // Two bands: one rectangle, then two side by side.
    return CachedMask{8, 6, {{1, 0, 6, 2}, {0, 2, 3, 4}, {5, 2, 3, 4}}};
}

TEST(PictureCacheTest, PixelsAndMaskComeBackAsWritten) {
    const std::string pixels = Pixels(5, 3);
    // Pixels are 5x3, so the 60 data bytes must come back byte for byte at the offset the decoder
    // reports.
    const std::string entry = EncodePixelsEntry(Source(), 5, 3, pixels);
    const std::optional<CachedPixels> got = DecodePixelsEntry(entry, Source());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 5);
    EXPECT_EQ(got->height, 3);
    EXPECT_EQ(got->offset % 16, 0u);  // usable in place as 32-bit pixels
    EXPECT_EQ(entry.substr(got->offset, pixels.size()), pixels);

    const std::optional<CachedMask> mask =
        DecodeMaskEntry(EncodeMaskEntry(Source(), Mask()), Source());
    ASSERT_TRUE(mask);
    EXPECT_EQ(*mask, Mask());
}

// Any change of the source file, or an entry of another file or kind, is a miss.
TEST(PictureCacheTest, AnEntryOfAnotherSourceOrKindIsNotTrusted) {
    const std::string pixels = EncodePixelsEntry(Source(), 2, 2, Pixels(2, 2));
    const std::string mask = EncodeMaskEntry(Source(), Mask());
    struct Case {
        const char* what;
        std::function<void(CacheSource&)> change;
    };
    const Case cases[] = {
        {"another file", [](CacheSource& s) { s.path = "/skins/main_down.jpg"; }},
        {"another size", [](CacheSource& s) { s.size += 1; }},
        {"another modification time", [](CacheSource& s) { s.modifiedNs += 1; }},
        {"other bytes", [](CacheSource& s) { s.contentHash ^= 1; }},
    };
    for (const Case& c : cases) {
        CacheSource now = Source();
        c.change(now);
        EXPECT_FALSE(DecodePixelsEntry(pixels, now)) << c.what;
        EXPECT_FALSE(DecodeMaskEntry(mask, now)) << c.what;
    }
    // Matching source fields are not enough; the entry's kind must match the decoder too.
    EXPECT_FALSE(DecodePixelsEntry(mask, Source())) << "a mask read as pixels";
    EXPECT_FALSE(DecodeMaskEntry(pixels, Source())) << "pixels read as a mask";
}

// A truncated, padded or damaged entry is a miss, wherever the damage is.
TEST(PictureCacheTest, ADamagedEntryIsNotTrusted) {
    const std::string entry = EncodePixelsEntry(Source(), 4, 4, Pixels(4, 4));
    const std::size_t n = entry.size();
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto flipped = [&](std::size_t at) {
        std::string bytes = entry;
        // Flips the lowest bit of one byte of a copy, leaving the length unchanged, so only
        // content checks can reject it.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    // Offsets from the end (n - 30, n - 20, n - 1) keep landing in pixel data or the trailing
    // checksum whatever the header length is.
    const Case cases[] = {
        {"empty", ""},
        {"cut inside the header", entry.substr(0, 20)},
        {"cut inside the pixels", entry.substr(0, n - 30)},
        {"the checksum cut", entry.substr(0, n - 1)},
        {"a byte more", entry + '\0'},
        {"a marker byte changed", flipped(0)},
        {"the width changed", flipped(40)},
        {"a pixel changed", flipped(n - 20)},
        {"the checksum changed", flipped(n - 1)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodePixelsEntry(c.bytes, Source())) << c.what;
    }
}

// Rectangles that a region could not hold, even in an entry whose checksum is right.
TEST(PictureCacheTest, AMaskWithRectanglesOutsideOrOutOfOrderIsNotTrusted) {
    struct Case {
        const char* what;
        std::vector<SkinRect> rects;
    };
    const Case cases[] = {
        {"past the right edge", {{4, 0, 5, 1}}},
        {"past the bottom", {{0, 5, 1, 2}}},
        {"negative position", {{-1, 0, 2, 1}}},
        {"empty", {{0, 0, 0, 1}}},
        {"upwards", {{0, 3, 2, 1}, {0, 1, 2, 1}}},
        {"overlapping in a row", {{0, 0, 4, 1}, {2, 0, 4, 1}}},
        {"one row of two heights", {{0, 0, 2, 1}, {4, 0, 2, 2}}},
        {"overlapping rows", {{0, 0, 2, 3}, {0, 1, 2, 1}}},
    };
    // Each mask is encoded afresh with a correct checksum, so rejection can only come from the
    // rectangle checks against the 8x6 size and the band order.
    for (const Case& c : cases) {
        const CachedMask mask{8, 6, c.rects};
        EXPECT_FALSE(DecodeMaskEntry(EncodeMaskEntry(Source(), mask), Source())) << c.what;
    }
    EXPECT_TRUE(DecodeMaskEntry(EncodeMaskEntry(Source(), CachedMask{8, 6, {}}), Source()))
        << "a mask without any window pixel";
}

TEST(PictureCacheTest, TheHashSeesEveryByteAndTheLength) {
    const std::string bytes = Pixels(9, 1);  // 36 bytes: four-lane blocks and a tail
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x80);
        EXPECT_NE(HashBytes(changed), HashBytes(bytes)) << "byte " << at;
    }
    // The length counts too: one zero byte differs from none, and eight zeros from nine.
    EXPECT_NE(HashBytes(std::string(1, '\0')), HashBytes(""));
    EXPECT_NE(HashBytes(std::string(8, '\0')), HashBytes(std::string(9, '\0')));
}

TEST(PictureCacheTest, TheSourceDescribesTheFileAsItIsNow) {
    test::TempDir dir;
    const fs::path file = dir.path() / "p.jpg";
    std::ofstream(file) << "abc";
    // The size and modification time come from the file on disk, while the hash covers the bytes
    // passed in.
    const std::optional<CacheSource> before = DescribeCacheSource(file, "abc");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size, 3u);
    // Moving the write time forward by two seconds, instead of rewriting the file, changes only
    // the time.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    const std::optional<CacheSource> after = DescribeCacheSource(file, "abc");
    ASSERT_TRUE(after);
    EXPECT_NE(after->modifiedNs, before->modifiedNs);
    // Only the bytes argument differs here, so the changed hash comes from it alone.
    EXPECT_NE(DescribeCacheSource(file, "abd")->contentHash, before->contentHash);
    EXPECT_FALSE(DescribeCacheSource(dir.path() / "gone.jpg", "abc"));
}

TEST(PictureCacheTest, AFolderKeepsOneEntryPerSourceAndKindAndDropsOrphans) {
    test::TempDir dir;
    const fs::path source = dir.path() / "main_normal.jpg";
    std::ofstream(source) << "x";
    const PictureCache cache(dir.path() / "cache");
    // Writes go only into an existing folder, as NoUsableFolderIsNoCache shows, so it is created
    // first.
    fs::create_directories(cache.Folder());
    CacheSource s = Source();
    s.path = source.string();

    // A second write for the same source and kind replaces the first; the mask is a separate
    // entry.
    cache.Write(s, CacheKind::Pixels, "first");
    cache.Write(s, CacheKind::Pixels, "second");
    cache.Write(s, CacheKind::Mask, "mask");
    EXPECT_EQ(cache.Read(s, CacheKind::Pixels), "second");
    EXPECT_EQ(cache.Read(s, CacheKind::Mask), "mask");

    // An entry whose source is gone is removed at the next write.
    CacheSource gone = Source();
    gone.path = (dir.path() / "moved-away.jpg").string();
    const std::string orphan = EncodeMaskEntry(gone, Mask());
    std::ofstream(cache.EntryPath(gone, CacheKind::Mask), std::ios::binary) << orphan;
    cache.Write(s, CacheKind::Pixels, EncodePixelsEntry(s, 1, 1, Pixels(1, 1)));
    EXPECT_FALSE(fs::exists(cache.EntryPath(gone, CacheKind::Mask)));
    EXPECT_TRUE(DecodePixelsEntry(*cache.Read(s, CacheKind::Pixels), s));
    int files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(cache.Folder()))
        ++files;
    // After the orphan is removed, only the pixels and mask entries of the live source remain.
    EXPECT_EQ(files, 2) << "no temporary left behind";
}

TEST(PictureCacheTest, NoUsableFolderIsNoCache) {
    test::TempDir dir;
    // Both a default cache and one whose parent folder does not exist act as no cache: writes do
    // nothing and reads find nothing.
    for (const PictureCache& cache :
         {PictureCache(), PictureCache(dir.path() / "missing" / "cache")}) {
        cache.Write(Source(), CacheKind::Pixels, "x");  // silently nothing
        EXPECT_FALSE(cache.Read(Source(), CacheKind::Pixels));
    }
}

}  // namespace
}  // namespace trq::skin
