#pragma once

// What the window's first paint needs from the skin, made on worker threads while the window
// thread reads the settings, loads the layouts and applies: the mask's region, the first
// page's normal, pressed and hover pictures decoded, and the loaded font database. Each
// result is handed over once; the destructor waits for the workers. The region and the
// pictures come from the user's cache when it holds them for the skin's files as they are
// now.

#include <QString>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "base/Language.h"
#include "skin/Page.h"
#include "skin/PictureCache.h"
#include "skin/ui/SkinPictures.h"
#include "skin/ui/WindowShape.h"

namespace trq::app {

class SkinPreload {
  public:
    // Starts the work for `page`'s pictures in `skinFolder`, and the font of `language`.
    // `cache` may be disabled (no cache folder).
    SkinPreload(const QString& skinFolder, skin::Page page, base::Language language,
                skin::PictureCache cache);
    ~SkinPreload();

    SkinPreload(const SkinPreload&) = delete;
    SkinPreload& operator=(const SkinPreload&) = delete;

    // The region and size of "main_mask.jpg", or why it is missing or refused. Waits for it.
    skinui::MaskLoad TakeMask();

    // The window's pictures (of the mask's size), the page's normal, pressed and hover
    // pictures already decoded (those refused wait in its TakeProblems()); null when the mask
    // is missing or refused. Waits for them and for the mask. Once. The object is the
    // caller's from then on, to be used on the window thread. Of each page's other pictures
    // (hover, pressed, LED preview) only where they differ from its normal picture is kept.
    std::unique_ptr<skinui::SkinPictures> TakePictures();

  private:
    skin::PictureCache cache_;
    std::shared_future<skinui::MaskLoad> mask_;
    std::future<std::unique_ptr<skinui::SkinPictures>> pictures_;
    std::jthread fonts_;
};

}  // namespace trq::app
