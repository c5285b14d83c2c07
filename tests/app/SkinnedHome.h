#pragma once

// A program folder for the window tests: the shipped files with the built skin (pictures and
// layout files), as the end-to-end scripts' make_home makes it.

#include <filesystem>

namespace trq::app {

inline void MakeSkinnedHome(const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    fs::copy(TRQ_SHIPPED_DIR, home, fs::copy_options::recursive);
    fs::copy(TRQ_SKIN_PICTURE_DIR, home / "skins", fs::copy_options::recursive);
    fs::copy(TRQ_SKIN_SOURCE_DIR, home / "skins",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace trq::app
