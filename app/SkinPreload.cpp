#include "app/SkinPreload.h"

#include <QPainter>

#include "skin/PaintPlan.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/SkinFonts.h"

namespace trq::app {
namespace {

constexpr char kMaskPicture[] = "main_mask.jpg";

}  // namespace

SkinPreload::SkinPreload(const QString& skinFolder, skin::Page page, base::Language language,
                         skin::PictureCache cache)
    : skinFolder_(skinFolder), cache_(std::move(cache)) {
    mask_ = std::async(std::launch::async, [skinFolder, cache = cache_] {
                return skinui::BuildMaskRegion(skinFolder, kMaskPicture, cache);
            }).share();
    pictures_ = std::async(std::launch::async, [skinFolder, page, cache = cache_] {
        // The mask's size from the cache or from its header alone (checked as the mask
        // itself is), so the pictures need not wait for the mask.
        QSize size;
        if (const std::optional<QSize> cached =
                skinui::CachedMaskSize(skinFolder, kMaskPicture, cache)) {
            size = *cached;
        } else {
            const skinui::SkinImageSize mask =
                skinui::ReadSkinImageSize(skinFolder, kMaskPicture);
            if (!mask.result.ok()) return std::unique_ptr<skinui::SkinPictures>();
            size = mask.size;
        }
        auto pictures = std::make_unique<skinui::SkinPictures>(skinFolder, size, cache);
        // The hover pictures are only drawn under the pointer: they wait until after the
        // first paint (SkinPictures::DecodeAhead).
        for (const skin::Picture p : {skin::Picture::Normal, skin::Picture::Down}) {
            pictures->Picture(skin::PictureFile(page, p));
        }
        return pictures;
    });
    // The first text drawn loads the system's font database and the font's file, which
    // take longer than the rest of the start-up.
    fonts_ = std::jthread([language] {
        QImage scratch(32, 16, QImage::Format_RGB32);
        QPainter painter(&scratch);
        painter.setFont(skinui::MakeSkinFontForLanguage(language));
        painter.drawText(0, 14,
                         QString::fromUtf8(language == base::Language::English ? "Ag" : "字"));
    });
}

SkinPreload::~SkinPreload() {
    if (mask_.valid()) mask_.wait();
    if (pictures_.valid()) pictures_.wait();
}

skinui::MaskLoad SkinPreload::TakeMask() {
    return mask_.get();
}

std::unique_ptr<skinui::SkinPictures> SkinPreload::TakePictures(
    const skin::SkinLayouts& layouts) {
    std::unique_ptr<skinui::SkinPictures> pictures = pictures_.get();
    const std::optional<skinui::MaskShape>& mask = mask_.get().shape;
    if (!mask) return nullptr;
    // The mask was read twice; a file replaced in between must not give pictures of another
    // size than the window's. Those are decoded again, at the first paint.
    if (!pictures || pictures->WindowSize() != mask->size) {
        pictures = std::make_unique<skinui::SkinPictures>(skinFolder_, mask->size, cache_);
    }
    // Those two are drawn in the preview area only.
    if (layouts.color.areas.size() > skin::coloritem::kPreview) {
        const skin::SkinRect& preview = layouts.color.areas[skin::coloritem::kPreview];
        const QRect area(preview.x, preview.y, preview.width, preview.height);
        for (const skin::Picture p : {skin::Picture::Gray, skin::Picture::Blue}) {
            pictures->KeepOnly(skin::PictureFile(skin::Page::Color, p), area);
        }
    }
    return pictures;
}

}  // namespace trq::app
