/*
 * Maps the pointer on the left-button warning to one of its two answers, turns a release into the
 * dialog's result, and lists what one paint draws. WarningReleaseResult also decides which hover
 * values count as answers, so WarningPaintOps highlights exactly the answer that a release would
 * choose at that moment.
 */
#include "skin/LeftButtonWarning.h"

#include "skin/SkinIndexMap.h"

namespace trq::skin {

std::uint8_t WarningHoverAt(SkinPoint point, const SkinLayout& warning) {
    // Only the two answer items become hover values; the message, a point outside every area or
    // any other item falls to kNoItem.
    switch (HitTestLayout(point, warning, warningitem::kCancel)) {
        case warningitem::kGoOn:
            return kWarningGoOn;
        case warningitem::kCancel:
            return kWarningCancel;
        default:
            return kNoItem;
    }
}

std::optional<int> WarningReleaseResult(std::uint8_t warningHover) {
    if (warningHover == kWarningGoOn || warningHover == kWarningCancel) return warningHover;
    return std::nullopt;
}

std::vector<PaintOp> WarningPaintOps(const SkinLayout& warning, std::uint8_t warningHover) {
    std::vector<PaintOp> ops;
    if (const auto answer = WarningReleaseResult(warningHover)) {
        // The answer code is mapped back to its layout item. The highlight is skipped when the
        // layout has no area for that item.
        const auto item = static_cast<std::size_t>(*answer == kWarningGoOn ? warningitem::kGoOn
                                                                           : warningitem::kCancel);
        if (item < warning.areas.size())
            ops.emplace_back(CopyOp{Picture::Over, warning.areas[item]});
    }
    for (std::size_t item = 0; item <= warningitem::kMessage && item < warning.size(); ++item) {
        if (warning.texts[item].empty()) continue;
        ops.emplace_back(TextOp{warning.texts[item], warning.areas[item], TextAlign::Centred,
                                kHoveredTextColor});
    }
    return ops;
}

}  // namespace trq::skin
