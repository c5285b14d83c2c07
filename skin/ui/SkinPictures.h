#pragma once

// The skin's pictures of one window, decoded once and kept: every paint of a window looks
// the same for the same state, so decoding the JPEG files again on each paint would only
// cost time.
//
// A picture is read like the settings files: only a regular file, never waiting on a named
// pipe or a device, bounded in bytes; and bounded in pixels before anything is decoded, from
// the picture's header, so that a small file claiming a huge size costs nothing.
//
// With a cache (skin/PictureCache.h), a picture decoded once is read back from it on the
// next start; the cache is only trusted for the very file it was made from.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileResult.h"
#include "skin/PictureCache.h"
#include "skin/ui/PictureDifference.h"

namespace trq::skinui {

// Every kept picture has this format, so areas copy between them row by row.
inline constexpr QImage::Format kPictureFormat = QImage::Format_RGB32;

// Shown where a picture is missing or cannot be decoded.
inline const QColor kMissingPictureColor{64, 64, 64};

// The largest picture file read: the shipped pictures are 2 to 100 KB; a JPEG of the largest
// size allowed below, drawn as a skin is, stays far below it.
inline constexpr std::uintmax_t kMaxSkinPictureBytes = 16 * 1024 * 1024;

// The widest and tallest picture decoded: larger than any screen a skinned window must fit,
// and still only 64 MiB decoded.
inline constexpr int kMaxSkinPictureSide = 4096;

// The file of a picture: `relativeName` appended to the skin folder. The name may start with
// a separator and may use backslashes ("\main_mask.jpg" and "main_mask.jpg" are the same).
QString SkinPicturePath(const QString& skinFolder, std::string_view relativeName);

struct SkinImage {
    QImage image;             // kPictureFormat; null unless result is ok
    base::FileResult result;  // NotFound, or ReadFailed naming the file and why
    // The file the picture came from, for a cache entry; set when the picture was decoded
    // (not read from the cache) and a cache was given.
    std::optional<skin::CacheSource> decodedFrom;
};

struct SkinImageSize {
    QSize size;               // from the picture's header; empty unless result is ok
    base::FileResult result;  // as for SkinImage
};

// Reads and decodes the picture into kPictureFormat, any alpha dropped. Refused (ReadFailed)
// without decoding: anything but a regular file, a file above kMaxSkinPictureBytes, a file
// that is not a JPEG, PNG, BMP or GIF picture, a picture wider or taller than
// kMaxSkinPictureSide, and, when `expectedSize` is valid, a picture of any other size.
// With a cache, a trusted entry for the file as it is now is used instead of decoding.
SkinImage ReadSkinImage(const QString& skinFolder, std::string_view relativeName,
                        QSize expectedSize = {},
                        const skin::PictureCache& cache = skin::PictureCache());

// The same for the picture file's bytes, already read from `path` (ReadFileBounded with
// kMaxSkinPictureBytes): `source` describes them for the cache (nullopt: no cache).
SkinImage DecodeSkinImage(const QString& path, std::string bytes, QSize expectedSize,
                          const skin::PictureCache& cache,
                          const std::optional<skin::CacheSource>& source);

// A cache entry of the picture's pixels (kPictureFormat, no padding between rows).
std::string EncodeSkinImageEntry(const skin::CacheSource& source, const QImage& image);

// The picture's size from its header, with the same checks; nothing is decoded.
SkinImageSize ReadSkinImageSize(const QString& skinFolder, std::string_view relativeName);

// ReadSkinImage's picture, or a null image for any failure.
QImage LoadSkinImage(const QString& skinFolder, std::string_view relativeName);

// The pictures of one window, all of the window's size. Not thread-safe: use it on the
// window thread (or hand it over whole, as the start-up's preload does).
class SkinPictures {
  public:
    // With a cache, pictures are read from it when it holds them, and those decoded are
    // written to it on a worker.
    SkinPictures(QString skinFolder, QSize windowSize,
                 skin::PictureCache cache = skin::PictureCache());
    ~SkinPictures();

    SkinPictures(const SkinPictures&) = delete;
    SkinPictures& operator=(const SkinPictures&) = delete;

    // The picture, decoded at the first call and kept until Release(). A missing or refused
    // picture (see ReadSkinImage; a picture not of the window's size is refused) is a
    // picture of the window's size filled with kMissingPictureColor. The reference stays
    // valid until Release() or destruction.
    const QImage& Picture(std::string_view relativeName);

    // Decodes the picture now, if it is not kept yet, and keeps it as Picture() or DrawTo()
    // would: whole, or as its difference (KeepDifference).
    void Keep(std::string_view relativeName);

    // Draws `area` of the picture at the same place with `painter` (unscaled, opaque), clipped
    // to the picture; as drawing from Picture(name), but it also serves a picture kept as its
    // difference (KeepDifference) without making it whole again.
    void DrawTo(QPainter& painter, std::string_view relativeName, const QRect& area);

    // The picture is kept as the areas where it differs from the picture `baseName` (see
    // DifferingAreas): from its next load on, and at once if it is kept now. Drawing it
    // draws the base there and the kept areas over it, so it shows exactly as the whole
    // picture would; Picture() loads the whole picture again. For a page's hover, pressed and
    // LED preview pictures, which differ from the page's normal picture in a few places.
    // Nothing changes when `baseName` is itself kept as a difference, or `relativeName` is
    // the base of another.
    void KeepDifference(std::string_view relativeName, std::string_view baseName);

    // Whether the picture of that name was missing or refused when it was loaded (false for
    // a name not loaded yet).
    bool IsMissing(std::string_view relativeName) const;

    // The pictures refused since the last call (a file that is there but unusable; a missing
    // file is not a problem, it only leaves its parts grey), each picture once for the life
    // of this object, however often it is loaded again after Release().
    std::vector<base::FileResult> TakeProblems();

    // Drops every kept picture; the next use decodes again. An 800 x 620 picture keeps about
    // 2 MB, and the main window's three pages have eleven: release them when the page changes
    // or the window hides, so at most one page's pictures stay.
    void Release();

    QSize WindowSize() const { return windowSize_; }
    const QString& SkinFolder() const { return skinFolder_; }

  private:
    struct Kept {
        QImage image;               // the whole picture, unless kept as a difference
        DifferingParts difference;  // from `base`
        std::string base;
        bool isDifference = false;
        bool missing = false;
    };
    // The picture kept under that name, loaded when it is not; `whole` loads the whole
    // picture where only its difference is kept.
    Kept& Load(std::string_view relativeName, bool whole);
    // Replaces a whole kept picture by its difference from `base`, loading the base.
    void KeepAsDifference(Kept& kept, const std::string& base);
    void CacheLater(const SkinImage& read);

    QString skinFolder_;
    QSize windowSize_;
    skin::PictureCache cache_;
    std::map<std::string, Kept, std::less<>> kept_;
    std::map<std::string, std::string, std::less<>> differenceFrom_;  // name -> base
    std::vector<std::future<void>> cacheWrites_;
    std::vector<base::FileResult> problems_;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace trq::skinui
