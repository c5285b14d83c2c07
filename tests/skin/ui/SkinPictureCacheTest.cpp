// Pictures and the mask's region read back from the per-user cache: the same pixels and the
// same region as decoding gives, and a damaged, stale or foreign entry rebuilt, not trusted.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/FileIo.h"
#include "skin/PictureCache.h"
#include "skin/ui/CopySkinArea.h"
#include "skin/ui/SkinPictures.h"
#include "skin/ui/WindowShape.h"

namespace trq::skinui {
namespace {

namespace fs = std::filesystem;

constexpr QSize kSize{40, 30};

// Every pixel different, so a wrong row or column shows.
QImage Pattern(int seed) {
    QImage image(kSize, kPictureFormat);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 6 + seed) & 255, (y * 8 + seed) & 255, (x ^ y) * 4));
    }
    return image;
}

class SkinPictureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        fs::create_directories(CacheFolder());
        Save("main_normal.png", Pattern(0));
    }

    fs::path CacheFolder() const { return fs::path(folder_.path().toStdString()) / "cache"; }
    skin::PictureCache Cache() const { return skin::PictureCache(CacheFolder()); }
    QString Path(const char* name) const { return QDir(folder_.path()).filePath(name); }

    void Save(const char* name, const QImage& image) {
        ASSERT_TRUE(image.save(Path(name), "PNG")) << name;
    }

    // The source as the cache sees the file now.
    skin::CacheSource SourceOf(const char* name) const {
        const std::string path = Path(name).toStdString();
        return *skin::DescribeCacheSource(path, base::ReadFileBounded(path).bytes);
    }

    fs::path EntryOf(const char* name, skin::CacheKind kind) const {
        return Cache().EntryPath(SourceOf(name), kind);
    }

    // The picture as a window of kSize gets it, with the cache; writes are over on return.
    QImage Load(const char* name) {
        SkinPictures pictures(folder_.path(), kSize, Cache());
        return pictures.Picture(name).copy();
    }

    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    QTemporaryDir folder_;
};

TEST_F(SkinPictureCacheTest, TheSecondLoadReadsTheCacheAndGetsTheSamePixels) {
    const QImage decoded = Load("main_normal.png");
    EXPECT_EQ(decoded, Pattern(0));
    ASSERT_TRUE(fs::exists(EntryOf("main_normal.png", skin::CacheKind::Pixels)));
    EXPECT_EQ(Load("main_normal.png"), decoded);

    // The entry, not the file, is what the second load used: an entry standing for the same
    // file with other pixels shows.
    Put(EntryOf("main_normal.png", skin::CacheKind::Pixels),
        EncodeSkinImageEntry(SourceOf("main_normal.png"), Pattern(99)));
    EXPECT_EQ(Load("main_normal.png"), Pattern(99));
}

TEST_F(SkinPictureCacheTest, ADamagedStaleOrForeignEntryIsRebuiltFromTheFile) {
    Save("main_down.png", Pattern(50));
    struct Case {
        const char* what;
        std::function<void()> spoil;
        int seed;  // the file's pattern afterwards
    };
    const fs::path entry = EntryOf("main_normal.png", skin::CacheKind::Pixels);
    const Case cases[] = {
        {"truncated", [&] { fs::resize_file(entry, fs::file_size(entry) / 2); }, 0},
        {"a pixel damaged",
         [&] {
             std::string bytes = Bytes(entry);
             bytes[bytes.size() - 100] ^= 0x10;
             Put(entry, bytes);
         },
         0},
        {"another file's entry",
         [&] {
             Load("main_down.png");
             Put(entry, Bytes(EntryOf("main_down.png", skin::CacheKind::Pixels)));
         },
         0},
        {"the file replaced", [&] { Save("main_normal.png", Pattern(7)); }, 7},
        {"the file touched, same bytes, entry of old time and other pixels",
         [&] {
             Put(entry, EncodeSkinImageEntry(SourceOf("main_normal.png"), Pattern(99)));
             const fs::path file = Path("main_normal.png").toStdString();
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(3));
         },
         7},
    };
    for (const Case& c : cases) {
        Load("main_normal.png");  // a good entry first
        c.spoil();
        EXPECT_EQ(Load("main_normal.png"), Pattern(c.seed)) << c.what;
        // Rebuilt: the entry now holds the file's pixels.
        const std::string rebuilt = Bytes(EntryOf("main_normal.png", skin::CacheKind::Pixels));
        const auto pixels = skin::DecodePixelsEntry(rebuilt, SourceOf("main_normal.png"));
        ASSERT_TRUE(pixels) << c.what;
        EXPECT_EQ(QImage(reinterpret_cast<const uchar*>(rebuilt.data() + pixels->offset),
                         pixels->width, pixels->height, kPictureFormat),
                  Pattern(c.seed))
            << c.what;
    }
}

TEST_F(SkinPictureCacheTest, ACachedPictureOfAnotherSizeIsStillRefused) {
    Load("main_normal.png");
    SkinPictures pictures(folder_.path(), {20, 20}, Cache());
    EXPECT_EQ(pictures.Picture("main_normal.png").pixel(0, 0), kMissingPictureColor.rgb());
    EXPECT_EQ(pictures.TakeProblems().size(), 1u);
}

TEST_F(SkinPictureCacheTest, AnUnwritableCacheIsNoCache) {
    const fs::path file = CacheFolder() / "a-file";
    Put(file, "x");
    SkinPictures pictures(folder_.path(), kSize, skin::PictureCache(file / "cache"));
    EXPECT_EQ(pictures.Picture("main_normal.png"), Pattern(0));
}

TEST_F(SkinPictureCacheTest, TheCachedMaskRegionIsTheBuiltOne) {
    QImage mask(kSize, kPictureFormat);
    mask.fill(qRgb(255, 255, 255));
    for (int y = 3; y < 25; ++y) {
        for (int x = y % 7; x < 35 - y % 5; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    }
    Save("main_mask.png", mask);
    const MaskLoad built = BuildMaskRegion(folder_.path(), "main_mask.png");
    ASSERT_TRUE(built.shape);

    const fs::path entry = EntryOf("main_mask.png", skin::CacheKind::Mask);
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no entry yet", [] {}},
        {"a whole entry", [] {}},
        {"truncated", [&] { fs::resize_file(entry, fs::file_size(entry) - 9); }},
        {"emptied", [&] { Put(entry, ""); }},
    };
    for (const Case& c : cases) {
        c.spoil();
        const MaskLoad got = BuildMaskRegion(folder_.path(), "main_mask.png", Cache());
        ASSERT_TRUE(got.shape) << c.what;
        EXPECT_EQ(got.shape->region, built.shape->region) << c.what;
        EXPECT_EQ(got.shape->size, kSize) << c.what;
        WriteMaskCache(Cache(), got);
        // Read from the cache, the shape is not written again.
        EXPECT_EQ(got.builtFrom.has_value(), std::string(c.what) != "a whole entry") << c.what;
    }
}

// A hover picture: the normal one with two controls drawn differently, one of them across
// a tile's edge and one in the partial tiles at the corner.
QImage Hovered() {
    QImage image = Pattern(0);
    for (const QRect& control : {QRect(3, 4, 5, 5), QRect(14, 10, 7, 9), QRect(36, 27, 4, 3)}) {
        for (int y = control.top(); y <= control.bottom(); ++y) {
            for (int x = control.left(); x <= control.right(); ++x)
                image.setPixel(x, y, qRgb(255 - x, 40, 200 - y));
        }
    }
    return image;
}

TEST_F(SkinPictureCacheTest, APictureKeptAsADifferenceDrawsAsTheWholePicture) {
    Save("main_over.png", Hovered());
    const QRect cases[] = {
        QRect(4, 5, 2, 2),      // inside a control
        QRect(0, 0, 16, 16),    // a whole tile with a control in it
        QRect(10, 8, 20, 14),   // a control and what is around it
        QRect(20, 0, 10, 8),    // where both pictures are the same
        QRect(0, 0, 40, 30),    // all of it
        QRect(30, 20, 40, 40),  // past the picture
    };
    for (const bool keptWhole : {false, true}) {
        for (const bool baseKept : {false, true}) {
            for (const QRect& area : cases) {
                SkinPictures pictures(folder_.path(), kSize, Cache());
                if (keptWhole) pictures.Picture("main_over.png");
                if (baseKept) pictures.Keep("main_normal.png");
                pictures.KeepDifference("main_over.png", "main_normal.png");
                QImage got(kSize, kPictureFormat);
                got.fill(Qt::black);
                QImage want = got;
                {
                    QPainter painter(&got);
                    pictures.DrawTo(painter, "main_over.png", area);
                }
                CopySkinArea(want, Hovered(), {area.x(), area.y(), area.width(), area.height()});
                EXPECT_EQ(got, want)
                    << area.x() << "," << area.y() << " " << area.width() << "x" << area.height()
                    << (keptWhole ? ", kept whole before" : "") << (baseKept ? ", base kept" : "");
                EXPECT_EQ(pictures.Picture("main_over.png"), Hovered());
                EXPECT_EQ(pictures.Picture("main_normal.png"), Pattern(0));
            }
        }
    }
}

}  // namespace
}  // namespace trq::skinui
