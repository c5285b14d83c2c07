/*
 * Builds a window's shape from its mask picture: each row is cut into runs of window pixels, equal
 * consecutive rows are merged into bands, and each run of a band becomes one rectangle handed to
 * QRegion in one call. The file overload reads the picture with a byte bound and tries a cache
 * entry described from those bytes. When there is none, it decodes the picture and builds the
 * shape, recording `builtFrom` so that WriteMaskCache can store the shape later. The hover region
 * and the pop-up rectangle are derived separately from boxes and mask sizes.
 */
#include "skin/ui/WindowShape.h"

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/FileIo.h"
#include "skin/ui/SkinPictures.h"

namespace trq::skinui {

namespace {

// A half-open span [left, right) of window pixels in one row; equality lets a whole row be
// compared with the current band.
struct Run {
    int left = 0;
    int right = 0;  // exclusive
    friend bool operator==(const Run&, const Run&) = default;
};

// Refills `runs` with the maximal spans of window pixels from left to right, so one vector serves
// every row. For example, cut, win, win, cut, win gives {1,3} and {4,5}; a row that is all cut
// away gives none.
void WindowRuns(const QRgb* row, int width, std::vector<Run>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && IsCutAwayPixel(row[x]))
            ++x;
        if (x == width) break;
        const int left = x;
        while (x < width && !IsCutAwayPixel(row[x]))
            ++x;
        runs.push_back({left, x});
    }
}

// Empty `runs` emit nothing, so the loop's first call at y = 0, with no band yet and height 0,
// adds no rectangle.
void EmitBand(const std::vector<Run>& runs, int top, int height, std::vector<QRect>& rects) {
    for (const Run& run : runs)
        rects.emplace_back(run.left, top, run.right - run.left, height);
}

QRect BoxRect(const skin::SkinBox& box) {
    // As a region rectangle a box is normalised: the corners may come in either order.
    const std::int64_t left = std::min(box.left, box.right);
    const std::int64_t right = std::max(box.left, box.right);
    const std::int64_t top = std::min(box.top, box.bottom);
    const std::int64_t bottom = std::max(box.top, box.bottom);
    // Widths are taken in 64 bits and clamped, so a box spanning more than the int range gives the
    // widest rectangle instead of a wrapped width.
    constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();
    return QRect(static_cast<int>(left), static_cast<int>(top),
                 static_cast<int>(std::min(right - left, kMaxSide)),
                 static_cast<int>(std::min(bottom - top, kMaxSide)));
}

// The size comes from the entry even when it holds no rectangles; the region then stays empty.
MaskShape FromCache(const skin::CachedMask& cached) {
    MaskShape shape;
    shape.size = QSize(cached.width, cached.height);
    std::vector<QRect> rects;
    rects.reserve(cached.rects.size());
    for (const skin::SkinRect& r : cached.rects)
        rects.emplace_back(r.x, r.y, r.width, r.height);
    if (!rects.empty()) shape.region.setRects(rects.data(), static_cast<int>(rects.size()));
    return shape;
}

skin::CachedMask ToCache(const MaskShape& shape) {
    skin::CachedMask cached;
    cached.width = shape.size.width();
    cached.height = shape.size.height();
    for (const QRect& r : shape.region)
        cached.rects.push_back({r.x(), r.y(), r.width(), r.height()});
    return cached;
}

}  // namespace

// Example: (255, 255, 90) is window because blue is not above 100; (101, 101, 101) is cut away.
bool IsCutAwayPixel(QRgb pixel) {
    return qRed(pixel) > 100 && qGreen(pixel) > 100 && qBlue(pixel) > 100;
}

MaskShape BuildMaskRegion(const QImage& mask) {
    MaskShape shape;
    if (mask.isNull()) return shape;
    shape.size = mask.size();
    // Both accepted formats hold one QRgb per pixel, so scan lines can be read as QRgb directly;
    // the channel tests ignore alpha.
    const QImage pixels =
        mask.format() == QImage::Format_RGB32 || mask.format() == QImage::Format_ARGB32
            ? mask
            : mask.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();

    // A band is a run of rows with identical window runs; every band becomes one rectangle
    // per run. That is the y-x banded form QRegion keeps, so it is taken over unchanged.
    std::vector<QRect> rects;
    std::vector<Run> bandRuns;
    std::vector<Run> rowRuns;
    int bandTop = 0;
    for (int y = 0; y < height; ++y) {
        WindowRuns(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), width, rowRuns);
        if (y > 0 && rowRuns == bandRuns) continue;
        EmitBand(bandRuns, bandTop, y - bandTop, rects);
        std::swap(bandRuns, rowRuns);
        bandTop = y;
    }
    // Flushes the last band, which the loop never closes itself.
    EmitBand(bandRuns, bandTop, height - bandTop, rects);

    if (!rects.empty()) shape.region.setRects(rects.data(), static_cast<int>(rects.size()));
    return shape;
}

MaskLoad BuildMaskRegion(const QString& skinFolder, std::string_view relativeName,
                         const skin::PictureCache& cache) {
    const QString path = SkinPicturePath(skinFolder, relativeName);
    MaskLoad out;
    base::FileBytes file =
        base::ReadFileBounded(std::filesystem::path(path.toStdString()), kMaxSkinPictureBytes);
    if (!file.result.ok()) {
        out.result = std::move(file.result);
        return out;
    }
    std::optional<skin::CacheSource> source;
    // `source` stays empty when the cache is off or the file cannot be described, which skips both
    // the cache read and the later write.
    if (cache.Enabled()) source = skin::DescribeCacheSource(path.toStdString(), file.bytes);
    if (source) {
        if (const std::optional<std::string> entry = cache.Read(*source, skin::CacheKind::Mask)) {
            // An entry is used only if it decodes as a mask for this same source; otherwise the
            // picture is decoded below.
            if (std::optional<skin::CachedMask> cached = skin::DecodeMaskEntry(*entry, *source)) {
                out.result = std::move(file.result);
                out.shape = FromCache(*cached);
                return out;
            }
        }
    }
    // The pixels are not cached here: a mask is only ever read for its region.
    SkinImage mask = DecodeSkinImage(path, std::move(file.bytes), {}, cache, std::nullopt);
    out.result = std::move(mask.result);
    if (!out.result.ok()) return out;
    out.shape = BuildMaskRegion(mask.image);
    // Set only on this built path, so WriteMaskCache never rewrites an entry it just read.
    out.builtFrom = source;
    return out;
}

void WriteMaskCache(const skin::PictureCache& cache, const MaskLoad& load) {
    if (!load.shape || !load.builtFrom) return;
    cache.Write(*load.builtFrom, skin::CacheKind::Mask,
                skin::EncodeMaskEntry(*load.builtFrom, ToCache(*load.shape)));
}

QRegion BuildHoverRegion(const QRegion& windowRegion, const skin::SkinBox& macroNameArea,
                         const skin::SkinBox& stepListArea, const skin::SkinBox& macroListArea) {
    QRegion region = windowRegion;
    for (const skin::SkinBox* box : {&macroNameArea, &stepListArea, &macroListArea}) {
        // Exclusive-or is applied box by box in this order, so overlapping boxes cancel where an
        // even number of them cover a pixel.
        region ^= QRegion(BoxRect(*box));
    }
    return region;
}

QRegion BuildHoverRegion(const QRegion& windowRegion, const skin::SkinLayouts& layouts) {
    return BuildHoverRegion(windowRegion, layouts.macroNameArea, layouts.stepListArea,
                            layouts.macroListArea);
}

// Example: a 200 x 90 mask with divisor 3 and 2 rows gives h = 30 and the size 200 x 61. The
// product is taken in 64 bits and clamped to INT_MAX.
QSize PopupRegionSize(QSize maskSize, int rowDivisor, int rows) {
    if (rows <= 0 || rowDivisor <= 0 || maskSize.width() <= 0 || maskSize.height() <= 0) {
        return {0, 0};
    }
    const std::int64_t rowHeight = maskSize.height() / rowDivisor;
    const std::int64_t height =
        std::min<std::int64_t>(std::int64_t{rows} * rowHeight + 1, std::numeric_limits<int>::max());
    return {maskSize.width(), static_cast<int>(height)};
}

QRegion PopupRegion(QSize maskSize, int rowDivisor, int rows) {
    return QRegion(QRect(QPoint(0, 0), PopupRegionSize(maskSize, rowDivisor, rows)));
}

}  // namespace trq::skinui
