#include "app/SkinPreload.h"

#include <QPainter>

#include "skin/PaintPlan.h"
#include "skin/ui/SkinFonts.h"

namespace trq::app {
namespace {

constexpr char kMaskPicture[] = "main_mask.jpg";

}  // namespace

SkinPreload::SkinPreload(const QString& skinFolder, skin::Page page, base::Language language)
    : skinFolder_(skinFolder) {
    mask_ = std::async(std::launch::async, [skinFolder] {
                return skinui::BuildMaskRegion(skinFolder, kMaskPicture);
            }).share();
    pictures_ = std::async(std::launch::async, [skinFolder, page] {
        // The mask's size from its header alone (checked as the mask itself is), so the
        // pictures need not wait for the mask.
        const skinui::SkinImageSize mask = skinui::ReadSkinImageSize(skinFolder, kMaskPicture);
        std::unique_ptr<skinui::SkinPictures> pictures;
        if (!mask.result.ok()) return pictures;
        pictures = std::make_unique<skinui::SkinPictures>(skinFolder, mask.size);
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

std::unique_ptr<skinui::SkinPictures> SkinPreload::TakePictures() {
    std::unique_ptr<skinui::SkinPictures> pictures = pictures_.get();
    const std::optional<skinui::MaskShape>& mask = mask_.get().shape;
    if (!mask) return nullptr;
    // The mask was read twice; a file replaced in between must not give pictures of another
    // size than the window's. Those are decoded again, at the first paint.
    if (!pictures || pictures->WindowSize() != mask->size) {
        pictures = std::make_unique<skinui::SkinPictures>(skinFolder_, mask->size);
    }
    return pictures;
}

}  // namespace trq::app
