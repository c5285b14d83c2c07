#pragma once

// The skin's pictures of one window, decoded once and kept: every paint of a window looks
// the same for the same state, so decoding the JPEG files again on each paint would only
// cost time.
//
// A picture is read like the settings files: only a regular file, never waiting on a named
// pipe or a device, bounded in bytes; and bounded in pixels before anything is decoded, from
// the picture's header, so that a small file claiming a huge size costs nothing.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <future>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileResult.h"

namespace trq::skinui {

// Every kept picture has this format, so areas copy between them row by row.
inline constexpr QImage::Format kPictureFormat = QImage::Format_RGB32;

// Shown where a picture is missing or cannot be decoded.
inline const QColor kMissingPictureColor{64, 64, 64};

// The largest picture file read: the shipped pictures are 2 to 100 KB; a JPEG of the largest
// size allowed below, drawn as a skin is, stays far below it.
inline constexpr std::uintmax_t kMaxSkinPictureBytes = 16 * 1024 * 1024;

// The widest and tallest picture decoded: larger than any screen a skinned window must fit,
// and still only 64 MiB decoded.
inline constexpr int kMaxSkinPictureSide = 4096;

// The file of a picture: `relativeName` appended to the skin folder. The name may start with
// a separator and may use backslashes ("\main_mask.jpg" and "main_mask.jpg" are the same).
QString SkinPicturePath(const QString& skinFolder, std::string_view relativeName);

struct SkinImage {
    QImage image;             // kPictureFormat; null unless result is ok
    base::FileResult result;  // NotFound, or ReadFailed naming the file and why
};

struct SkinImageSize {
    QSize size;               // from the picture's header; empty unless result is ok
    base::FileResult result;  // as for SkinImage
};

// Reads and decodes the picture into kPictureFormat, any alpha dropped. Refused (ReadFailed)
// without decoding: anything but a regular file, a file above kMaxSkinPictureBytes, a file
// that is not a JPEG, PNG, BMP or GIF picture, a picture wider or taller than
// kMaxSkinPictureSide, and, when `expectedSize` is valid, a picture of any other size.
SkinImage ReadSkinImage(const QString& skinFolder, std::string_view relativeName,
                        QSize expectedSize = {});

// The picture's size from its header, with the same checks; nothing is decoded.
SkinImageSize ReadSkinImageSize(const QString& skinFolder, std::string_view relativeName);

// ReadSkinImage's picture, or a null image for any failure.
QImage LoadSkinImage(const QString& skinFolder, std::string_view relativeName);

// The pictures of one window, all of the window's size. Not thread-safe: use it on the
// window thread (or hand it over whole, as the start-up's preload does).
class SkinPictures {
  public:
    SkinPictures(QString skinFolder, QSize windowSize);

    // The picture, decoded at the first call and kept until Release(). A missing or refused
    // picture (see ReadSkinImage; a picture not of the window's size is refused) is a
    // picture of the window's size filled with kMissingPictureColor. The reference stays
    // valid until Release() or destruction.
    const QImage& Picture(std::string_view relativeName);

    // Starts decoding the picture on a worker, so that its first Picture() only takes the
    // result (waiting for it if need be). Nothing happens for a picture already kept or
    // being decoded. For pictures needed soon but not yet, such as the hover pictures after
    // the first paint.
    void DecodeAhead(std::string_view relativeName);

    // Whether the picture of that name was missing or refused when it was loaded (false for
    // a name not loaded yet).
    bool IsMissing(std::string_view relativeName) const;

    // The pictures refused since the last call (a file that is there but unusable; a missing
    // file is not a problem, it only leaves its parts grey), each picture once for the life
    // of this object, however often it is loaded again after Release().
    std::vector<base::FileResult> TakeProblems();

    // Drops every kept picture (waiting for those still being decoded ahead); the next use
    // decodes again. An 800 x 620 picture keeps about
    // 2 MB, and the main window's three pages have eleven: release them when the page changes
    // or the window hides, so at most one page's pictures stay.
    void Release();

    QSize WindowSize() const { return windowSize_; }
    const QString& SkinFolder() const { return skinFolder_; }

  private:
    struct Kept {
        QImage image;
        bool missing = false;
    };

    QString skinFolder_;
    QSize windowSize_;
    std::map<std::string, Kept, std::less<>> kept_;
    std::map<std::string, std::future<SkinImage>, std::less<>> ahead_;  // see DecodeAhead
    std::vector<base::FileResult> problems_;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace trq::skinui
