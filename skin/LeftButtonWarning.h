#pragma once

// The rules of the left-button warning: which of its two answers the pointer is on, what a
// release answers, and what one paint draws. The dialog widget only forwards its events
// here. Its areas and texts are the warning layout's items 0 (go on), 1 (cancel) and 2
// (the message).

#include <cstdint>
#include <optional>
#include <vector>

#include "skin/HitTest.h"
#include "skin/PaintPlan.h"
#include "skin/SkinLayout.h"

namespace trq::skin {

// The dialog's results, as a keyboard ends it too: Enter goes on, Escape cancels.
inline constexpr int kWarningGoOn = 1;
inline constexpr int kWarningCancel = 2;

// kWarningGoOn on item 0, else kWarningCancel on item 1, else kNoItem; overlapping areas
// resolve to item 0. Items missing from the layout hold no point.
std::uint8_t WarningHoverAt(SkinPoint point, const SkinLayout& warning);

// A release ends the dialog with the answer under the pointer at the last movement (not
// where the press was); on the message or elsewhere it does nothing.
std::optional<int> WarningReleaseResult(std::uint8_t warningHover);

// One paint on the normal picture: the hovered answer's area from the hover picture, then
// the texts of items 0, 1 and 2, red, centred in their areas. Empty texts are left out.
std::vector<PaintOp> WarningPaintOps(const SkinLayout& warning, std::uint8_t warningHover);

}  // namespace trq::skin
