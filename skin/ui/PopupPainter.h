#pragma once

// Paints a skinned pop-up (a function menu, the left-button warning) from its paint
// operations: its normal picture, areas copied from its hover and pressed pictures, and
// texts in the language's font.

#include <QFont>
#include <QImage>
#include <vector>

#include "skin/PaintPlan.h"

namespace trq::skinui {

// A pop-up's three pictures, all of the pop-up's size (kPictureFormat); `down` may be null
// for a pop-up without a pressed look.
struct PopupPictures {
    QImage normal;
    QImage over;
    QImage down;
};

// Makes `canvas` a copy of the normal picture (reusing its memory when it already has the
// size), then carries out `ops` in order: copies from Picture::Over and Picture::Down (any
// other picture copies nothing), fills, and texts placed by skin::TextOrigin with their
// measured size in `font`, transparent background. Areas outside the canvas are clipped.
void PaintPopup(const std::vector<skin::PaintOp>& ops, const PopupPictures& pictures,
                const QFont& font, QImage& canvas);

}  // namespace trq::skinui
