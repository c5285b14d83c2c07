#include "app/SkinPreload.h"

#include <QPainter>

#include "platform/MemoryPolicy.h"
#include "skin/PaintPlan.h"
#include "skin/ui/SkinFonts.h"

namespace trq::app {
namespace {

constexpr char kMaskPicture[] = "main_mask.jpg";

// A page's other pictures are its normal picture with a few controls (and the LED preview)
// drawn differently: only those parts are kept of them.
void KeepStatePicturesAsDifferences(skinui::SkinPictures& pictures) {
    for (const skin::Page page : {skin::Page::Main, skin::Page::Advanced, skin::Page::Color}) {
        const std::string_view normal = skin::PictureFile(page, skin::Picture::Normal);
        for (const skin::Picture p :
             {skin::Picture::Over, skin::Picture::Down, skin::Picture::Gray, skin::Picture::Blue}) {
            const std::string_view file = skin::PictureFile(page, p);
            if (!file.empty()) pictures.KeepDifference(file, normal);
        }
    }
}

}  // namespace

SkinPreload::SkinPreload(const QString& skinFolder, skin::Page page, base::Language language,
                         skin::PictureCache cache)
    : cache_(std::move(cache)) {
    platform::ReturnLargeBlocksToSystem();
    std::promise<skinui::MaskLoad> mask;
    mask_ = mask.get_future().share();
    // One worker for the mask and the pictures: read from the cache they take a few
    // milliseconds, and the window thread and the fonts need the processors more.
    pictures_ = std::async(
        std::launch::async, [skinFolder, page, cache = cache_, mask = std::move(mask)]() mutable {
            skinui::MaskLoad load = skinui::BuildMaskRegion(skinFolder, kMaskPicture, cache);
            const std::optional<QSize> size =
                load.shape ? std::optional<QSize>(load.shape->size) : std::nullopt;
            const skinui::MaskLoad built = load;
            mask.set_value(std::move(load));
            std::unique_ptr<skinui::SkinPictures> pictures;
            if (size) {
                pictures = std::make_unique<skinui::SkinPictures>(skinFolder, *size, cache);
                KeepStatePicturesAsDifferences(*pictures);
                // Every page's first paint copies from all three: its tab and the current profile
                // are drawn from the hover and pressed pictures.
                for (const skin::Picture p :
                     {skin::Picture::Normal, skin::Picture::Down, skin::Picture::Over}) {
                    pictures->Keep(skin::PictureFile(page, p));
                }
            }
            // Once the first paint's needs are met.
            skinui::WriteMaskCache(cache, built);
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
    return pictures_.get();
}

}  // namespace trq::app
