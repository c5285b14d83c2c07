#pragma once

// Where one picture differs from another of the same size: a page's hover and pressed
// pictures are its normal picture with a few controls drawn differently, so only those
// parts need to be kept.

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

namespace trq::skinui {

// Pictures are compared in square tiles of this side: the block size of a JPEG picture with
// subsampled colour, so the parts two pictures share decode alike tile by tile.
inline constexpr int kDifferenceTile = 16;

// Non-overlapping rectangles, inside `picture`, that cover every pixel where `picture`
// differs from `base`: tiles with a differing pixel, joined along rows and then down
// columns of tiles that differ alike. Everything, when the two differ in size or format;
// nothing for a null picture.
std::vector<QRect> DifferingAreas(const QImage& picture, const QImage& base);

// The parts of a picture at DifferingAreas, their pixels in one block, so that it goes back
// to the system whole when it is freed.
struct DifferingParts {
    struct Part {
        QRect area;    // in the picture
        QImage image;  // the picture's pixels there, in `memory`
    };
    std::vector<Part> parts;
    std::unique_ptr<uchar[]> memory;
};

// A copy of `picture`'s parts that differ from `base` (a picture of 32 bits a pixel).
DifferingParts CopyDifferingParts(const QImage& picture, const QImage& base);

}  // namespace trq::skinui
