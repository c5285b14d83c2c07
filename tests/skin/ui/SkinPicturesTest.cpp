/*
 * Checks how SkinPictures and the free reading functions turn a skin folder's picture files into
 * images of the window size. They must decode into kPictureFormat, map name forms with backslashes
 * or slashes onto one path, and put a picture filled with kMissingPictureColor in place of a
 * missing or refused file. Hostile files must be refused before decoding, with a reason naming the
 * file, and each is reported once through TakeProblems. Each test works in its own temporary
 * folder, filled through Write (raw bytes) or Save (a solid colour in a given format). A picture
 * is decoded once and kept until Release, and a mask's size is bounded before its region is built.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "skin/ui/SkinPictures.h"
#include "skin/ui/WindowShape.h"
#include "tests/support/CraftedPictures.h"

namespace trq::skinui {
namespace {

class SkinPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString Path(const char* name) const { return QDir(folder_.path()).filePath(name); }

    // Writes the bytes as given, for files that are not real pictures; the size check makes a
    // short write fail the test instead of leaving a different file behind.
    void Write(const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        ASSERT_EQ(file.write(bytes), bytes.size()) << name;
    }

    // A solid colour keeps lossy JPEG close to the colour asked for; only PNG keeps it exact.
    void Save(const char* name, QSize size, QRgb colour, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Path(name), format)) << name;
    }

    QTemporaryDir folder_;
};

TEST_F(SkinPicturesTest, DecodesAJpegPictureIntoTheCopyFormat) {
    Save("main_normal.jpg", {40, 30}, qRgb(0, 0, 200), "JPG");
    SkinPictures pictures(folder_.path(), {40, 30});

    const QImage& picture = pictures.Picture("\\main_normal.jpg");
    EXPECT_EQ(picture.size(), QSize(40, 30));
    EXPECT_EQ(picture.format(), kPictureFormat);
    // Blue must land within 3 of 200, the tolerance for JPEG rounding.
    EXPECT_LE(qAbs(qBlue(picture.pixel(20, 15)) - 200), 3);  // JPEG may move a value slightly
    EXPECT_FALSE(pictures.IsMissing("\\main_normal.jpg"));
}

TEST_F(SkinPicturesTest, NameFormsReachTheSameFile) {
    Save("advanced menu_over.jpg", {8, 8}, qRgb(0, 0, 0), "JPG");
    for (const char* name :
         {"\\advanced menu_over.jpg", "/advanced menu_over.jpg", "advanced menu_over.jpg"}) {
        EXPECT_EQ(SkinPicturePath(folder_.path(), name), Path("advanced menu_over.jpg")) << name;
        EXPECT_FALSE(LoadSkinImage(folder_.path(), name).isNull()) << name;
    }
    // Inner backslashes become folder separators: "\\INI_EN\\x.jpg" resolves to INI_EN/x.jpg under
    // the skin folder.
    EXPECT_EQ(SkinPicturePath(folder_.path(), "\\INI_EN\\x.jpg"), Path("INI_EN/x.jpg"));
}

TEST_F(SkinPicturesTest, MissingOrBrokenPicturesAreNeutralPicturesOfTheWindowSize) {
    // main_over.jpg exists but is not a picture, while main_down.jpg is never created, so both
    // kinds of missing are covered.
    Write("main_over.jpg", "not a picture");

    SkinPictures pictures(folder_.path(), {40, 30});
    for (const char* name : {"\\main_down.jpg", "\\main_over.jpg"}) {
        EXPECT_TRUE(LoadSkinImage(folder_.path(), name).isNull()) << name;
        const QImage& picture = pictures.Picture(name);
        EXPECT_EQ(picture.size(), QSize(40, 30)) << name;
        EXPECT_EQ(picture.format(), kPictureFormat) << name;
        EXPECT_EQ(picture.pixel(39, 29), kMissingPictureColor.rgb()) << name;
        EXPECT_TRUE(pictures.IsMissing(name)) << name;
    }
    // A name that was never asked for does not count as missing; IsMissing answers only for
    // pictures already loaded.
    EXPECT_FALSE(pictures.IsMissing("\\not_loaded_yet.jpg"));
    // Only the file that is there but unusable is a problem to tell of.
    const std::vector<base::FileResult> problems = pictures.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, Path("main_over.jpg").toStdString());
}

// Files that must cost neither a hang nor memory: each is refused before a pixel is decoded,
// with a reason naming the file.
TEST_F(SkinPicturesTest, HostileFilesAreRefusedNamingTheFile) {
    // A FIFO with no writer; the expected reason "named pipe" shows it is refused by its type
    // rather than by reading from it.
    ASSERT_EQ(::mkfifo(Path("pipe.jpg").toLocal8Bit().constData(), 0600), 0);
    // The JPEG headers claim sizes beyond the 4096 x 4096 limit, or one pixel too wide (4097) with
    // a small height, so each side is bounded on its own.
    Write("huge.jpg", test::JpegClaimingSize({12000, 12000}));
    Write("huger.jpg", test::JpegClaimingSize({65000, 65000}));
    Write("wide.jpg", test::JpegClaimingSize({4097, 40}));
    // Valid PNGs whose only fault is a size other than the 40 x 30 window.
    Save("small.png", {10, 5}, qRgb(200, 0, 0), "PNG");
    Save("large.png", {90, 90}, qRgb(0, 200, 0), "PNG");
    Write("text.jpg", "[Config1]\nK0=1\n");
    Write("icon.jpg", QByteArray("\0\0\1\0\1\0", 6) + QByteArray(40, '\0'));
    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.jpg"));
    {
        QFile big(Path("big.jpg"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte past kMaxSkinPictureBytes, made by resizing, so the limit is checked on the
        // file size without a full file having to be written.
        ASSERT_TRUE(big.resize(static_cast<qint64>(kMaxSkinPictureBytes) + 1));  // sparse
    }

    struct Case {
        const char* name;
        std::string reason;  // a part of the reason given
    };
    const std::vector<Case> cases = {
        {"pipe.jpg", "named pipe"},
        {"huge.jpg", "12000 x 12000 pixels, more than the 4096 x 4096"},
        {"huger.jpg", "65000 x 65000 pixels"},
        {"wide.jpg", "4097 x 40 pixels"},
        {"small.png", "10 x 5 pixels, not the 40 x 30"},
        {"large.png", "90 x 90 pixels, not the 40 x 30"},
        {"text.jpg", "not a JPEG, PNG, BMP or GIF picture"},
        {"icon.jpg", "not a JPEG, PNG, BMP or GIF picture"},
        {"folder.jpg", "a folder"},
        {"big.jpg", "larger than 16 MiB"},
    };
    SkinPictures pictures(folder_.path(), {40, 30});
    for (const Case& c : cases) {
        // ReadSkinImage gives the refusal itself; Picture below must still hand out a neutral
        // picture of the window size for the same name.
        const SkinImage read = ReadSkinImage(folder_.path(), c.name, {40, 30});
        EXPECT_TRUE(read.image.isNull()) << c.name;
        EXPECT_EQ(read.result.error, base::FileError::ReadFailed) << c.name;
        EXPECT_EQ(read.result.path, Path(c.name).toStdString());
        EXPECT_NE(read.result.reason.find(c.reason), std::string::npos)
            << c.name << ": " << read.result.reason;

        const QImage& shown = pictures.Picture(c.name);
        EXPECT_EQ(shown.size(), QSize(40, 30)) << c.name;
        EXPECT_EQ(shown.pixel(0, 0), kMissingPictureColor.rgb()) << c.name;
    }
    EXPECT_EQ(pictures.TakeProblems().size(), cases.size());

    // Told once: loading them again after a release brings no new problem.
    pictures.Release();
    for (const Case& c : cases)
        pictures.Picture(c.name);
    EXPECT_TRUE(pictures.TakeProblems().empty());
}

TEST_F(SkinPicturesTest, AMaskIsBoundedBeforeItsSizeIsTrusted) {
    Write("main_mask.jpg", test::JpegClaimingSize({65000, 65000}));
    // Only the header is read: the claimed 65000 x 65000 is refused and the size comes back empty.
    const SkinImageSize size = ReadSkinImageSize(folder_.path(), "main_mask.jpg");
    EXPECT_EQ(size.result.error, base::FileError::ReadFailed);
    EXPECT_TRUE(size.size.isEmpty());
    const MaskLoad mask = BuildMaskRegion(folder_.path(), "main_mask.jpg");
    EXPECT_FALSE(mask.shape.has_value());
    EXPECT_NE(base::Describe(mask.result).find(Path("main_mask.jpg").toStdString()),
              std::string::npos);

    // The largest allowed mask is read, header and pixels.
    Save("main_mask.jpg", {kMaxSkinPictureSide, 16}, qRgb(0, 0, 0), "PNG");
    EXPECT_EQ(ReadSkinImageSize(folder_.path(), "main_mask.jpg").size,
              QSize(kMaxSkinPictureSide, 16));
    const MaskLoad wide = BuildMaskRegion(folder_.path(), "main_mask.jpg");
    ASSERT_TRUE(wide.shape.has_value());
    // An all-black mask has no light pixel to cut, so the region is the whole kMaxSkinPictureSide
    // x 16 rectangle.
    EXPECT_EQ(wide.shape->region, QRegion(0, 0, kMaxSkinPictureSide, 16));
}

TEST_F(SkinPicturesTest, KeepsEachPictureUntilReleased) {
    Save("color_normal_gray.png", {4, 4}, qRgb(100, 100, 100), "PNG");
    SkinPictures pictures(folder_.path(), {4, 4});
    const QImage* first = &pictures.Picture("color_normal_gray.png");

    // Decoded once: a change on disk does not show until the pictures are released.
    Save("color_normal_gray.png", {4, 4}, qRgb(1, 2, 3), "PNG");
    // The same address shows the image object is kept, so a reference from Picture stays valid
    // until Release.
    EXPECT_EQ(&pictures.Picture("color_normal_gray.png"), first);
    EXPECT_EQ(pictures.Picture("color_normal_gray.png").pixel(0, 0), qRgb(100, 100, 100));

    pictures.Release();
    EXPECT_EQ(pictures.Picture("color_normal_gray.png").pixel(0, 0), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace trq::skinui
