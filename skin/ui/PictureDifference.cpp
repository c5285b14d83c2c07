/*
 * Finds where a picture differs from a base of the same size and copies the picture's pixels
 * there. Both are compared in kDifferenceTile-square tiles, one row of tiles at a time.
 * DifferingAreas joins the differing tiles of a row into runs and grows a rectangle downwards
 * while the next row has a run with exactly the same columns. CopyDifferingParts sizes one block
 * for all those areas, and each part's QImage is a view into that block, so the block must outlive
 * the images.
 */
#include "skin/ui/PictureDifference.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace trq::skinui {
namespace {

bool TileDiffers(const QImage& picture, const QImage& base, const QRect& tile) {
    // The caller rejects depths below 8, so depth / 8 is at least 1. At 32 bits a full 16-pixel
    // tile compares 64 bytes per row, and a tile at left 32 starts 128 bytes into the row.
    const auto bytes = static_cast<std::size_t>(tile.width()) * (picture.depth() / 8);
    const auto offset = static_cast<std::size_t>(tile.left()) * (picture.depth() / 8);
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        // Raw bytes are compared, and the loop stops at the first row that differs.
        if (std::memcmp(picture.constScanLine(y) + offset, base.constScanLine(y) + offset, bytes) !=
            0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<QRect> DifferingAreas(const QImage& picture, const QImage& base) {
    if (picture.isNull()) return {};
    // Byte offsets cannot address pixels of fewer than 8 bits. Those pictures, and pictures of
    // another size or format, count as differing everywhere.
    if (base.size() != picture.size() || base.format() != picture.format() || picture.depth() < 8) {
        return {picture.rect()};
    }
    std::vector<QRect> done;
    // The rectangles still growing downwards, by their columns [left, right).
    std::map<std::pair<int, int>, QRect> open;
    // The last row of tiles may be shorter: for a height of 100 the rows start at 0, 16 … 96, and
    // the last one is 4 pixels high.
    for (int top = 0; top < picture.height(); top += kDifferenceTile) {
        const int height = std::min(kDifferenceTile, picture.height() - top);
        std::map<std::pair<int, int>, QRect> next;
        int runStart = -1;
        // One step past the last tile, to end a run that reaches the right edge.
        for (int left = 0; left < picture.width() + kDifferenceTile; left += kDifferenceTile) {
            const bool differs =
                left < picture.width() &&
                TileDiffers(
                    picture, base,
                    QRect(left, top, std::min(kDifferenceTile, picture.width() - left), height));
            // A run opens at the first differing tile and closes at the next tile that does not
            // differ. For a width of 40 with tiles 16 and 32 differing, the run opens at 16 and
            // closes at left 48 (past the edge), giving columns {16, 40}.
            if (differs && runStart < 0) runStart = left;
            if (differs || runStart < 0) continue;
            const std::pair<int, int> columns{runStart, std::min(left, picture.width())};
            runStart = -1;
            QRect grown(columns.first, top, columns.second - columns.first, height);
            // Only a rectangle above with the very same columns grows. Any other open rectangle is
            // finished below, so every tile lies in exactly one rectangle.
            if (const auto above = open.find(columns); above != open.end()) {
                grown = above->second.united(grown);
                open.erase(above);
            }
            next.emplace(columns, grown);
        }
        // Open rectangles that no run of this row continued are finished.
        for (const auto& [columns, rect] : open)
            done.push_back(rect);
        open = std::move(next);
    }
    // Rectangles still open after the bottom row are finished too.
    for (const auto& [columns, rect] : open)
        done.push_back(rect);
    return done;
}

DifferingParts CopyDifferingParts(const QImage& picture, const QImage& base) {
    DifferingParts out;
    // Four bytes per pixel is assumed from here on.
    if (picture.depth() != 32) return out;
    const std::vector<QRect> areas = DifferingAreas(picture, base);
    std::size_t bytes = 0;
    for (const QRect& area : areas)
        bytes += static_cast<std::size_t>(area.width()) * area.height() * 4;
    // The block is left uninitialised because the copies below fill every byte of it: its size is
    // the sum of the areas' rows.
    out.memory = std::make_unique_for_overwrite<uchar[]>(bytes);
    uchar* at = out.memory.get();
    for (const QRect& area : areas) {
        const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
        for (int y = 0; y < area.height(); ++y) {
            std::memcpy(
                at + rowBytes * y,
                picture.constScanLine(area.top() + y) + static_cast<std::size_t>(area.left()) * 4,
                rowBytes);
        }
        // The image does not own `at`. Its rows are packed at rowBytes, which is a multiple of 4,
        // and it stays valid only while `out.memory` lives.
        out.parts.push_back({area, QImage(at, area.width(), area.height(),
                                          static_cast<qsizetype>(rowBytes), picture.format())});
        at += rowBytes * area.height();
    }
    return out;
}

}  // namespace trq::skinui
