#include "skin/ui/SkinPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImageReader>
#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/FileIo.h"

namespace trq::skinui {
namespace {

// The formats a skin picture may have. Others that Qt may offer through plug-ins (vector
// pictures, icons, text formats) are not decoded from an untrusted folder.
constexpr std::array<std::string_view, 4> kPictureFormats = {"jpeg", "png", "bmp", "gif"};

// A second guard behind the header check, in case a decoder allocates more than the header
// says: Qt refuses to allocate an image larger than this (in MiB).
constexpr int kDecodeAllocationLimitMiB = 128;

std::string SizeText(QSize size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
}

// A picture's bytes with a reader positioned on them, its format and size checked.
struct Opened {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    QSize size;
    base::FileResult result;
};

void Refuse(base::FileResult& result, std::string reason) {
    result.error = base::FileError::ReadFailed;
    result.reason = std::move(reason);
}

// Reads the file and its header; `opened.result` says whether it may be decoded.
void Open(const QString& path, Opened& opened) {
    base::FileBytes file =
        base::ReadFileBounded(std::filesystem::path(path.toStdString()), kMaxSkinPictureBytes);
    opened.result = std::move(file.result);
    if (!opened.result.ok()) return;

    opened.bytes = QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
    file.bytes = {};
    opened.buffer.setBuffer(&opened.bytes);
    opened.buffer.open(QIODevice::ReadOnly);
    opened.reader.setDevice(&opened.buffer);
    // The skin's pictures carry no orientation of their own; show them as stored.
    opened.reader.setAutoTransform(false);
    opened.reader.setAllocationLimit(kDecodeAllocationLimitMiB);

    const QByteArray format = opened.reader.format();
    bool known = false;
    for (const std::string_view f : kPictureFormats) {
        known = known || format == QByteArray(f.data(), static_cast<qsizetype>(f.size()));
    }
    if (!known) return Refuse(opened.result, "not a JPEG, PNG, BMP or GIF picture");
    // Only the header is read here: the size a file claims, before any pixel is allocated.
    opened.size = opened.reader.size();
    if (!opened.size.isValid() || opened.size.isEmpty()) {
        return Refuse(opened.result, "not a picture: its size cannot be read");
    }
    if (opened.size.width() > kMaxSkinPictureSide || opened.size.height() > kMaxSkinPictureSide) {
        return Refuse(opened.result, "the picture is " + SizeText(opened.size) +
                                         ", more than the " +
                                         SizeText({kMaxSkinPictureSide, kMaxSkinPictureSide}) +
                                         " this program shows");
    }
}

}  // namespace

QString SkinPicturePath(const QString& skinFolder, std::string_view relativeName) {
    QString name =
        QString::fromUtf8(relativeName.data(), static_cast<qsizetype>(relativeName.size()));
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return QDir(skinFolder).filePath(name);
}

SkinImage ReadSkinImage(const QString& skinFolder, std::string_view relativeName,
                        QSize expectedSize) {
    SkinImage out;
    Opened opened;
    Open(SkinPicturePath(skinFolder, relativeName), opened);
    out.result = std::move(opened.result);
    if (!out.result.ok()) return out;
    if (expectedSize.isValid() && opened.size != expectedSize) {
        Refuse(out.result, "the picture is " + SizeText(opened.size) + ", not the " +
                               SizeText(expectedSize) + " of the window's mask");
        return out;
    }
    QImage image = opened.reader.read();
    if (image.isNull()) {
        Refuse(out.result, "not a picture: " + opened.reader.errorString().toStdString());
        return out;
    }
    if (image.size() != opened.size) {
        Refuse(out.result, "the picture's pixels do not match its header");
        return out;
    }
    out.image = image.convertToFormat(kPictureFormat);
    return out;
}

SkinImageSize ReadSkinImageSize(const QString& skinFolder, std::string_view relativeName) {
    SkinImageSize out;
    Opened opened;
    Open(SkinPicturePath(skinFolder, relativeName), opened);
    out.result = std::move(opened.result);
    if (out.result.ok()) out.size = opened.size;
    return out;
}

QImage LoadSkinImage(const QString& skinFolder, std::string_view relativeName) {
    return ReadSkinImage(skinFolder, relativeName).image;
}

SkinPictures::SkinPictures(QString skinFolder, QSize windowSize)
    : skinFolder_(std::move(skinFolder)), windowSize_(windowSize.expandedTo(QSize(0, 0))) {}

const QImage& SkinPictures::Picture(std::string_view relativeName) {
    if (const auto it = kept_.find(relativeName); it != kept_.end()) return it->second.image;

    Kept kept;
    SkinImage read;
    if (const auto ahead = ahead_.find(relativeName); ahead != ahead_.end()) {
        read = ahead->second.get();
        ahead_.erase(ahead);
    } else {
        read = ReadSkinImage(skinFolder_, relativeName, windowSize_);
    }
    kept.missing = read.image.isNull();
    if (!kept.missing) {
        kept.image = std::move(read.image);
    } else {
        kept.image = QImage(windowSize_, kPictureFormat);
        kept.image.fill(kMissingPictureColor);
        if (read.result.error != base::FileError::NotFound &&
            reported_.emplace(relativeName).second) {
            problems_.push_back(std::move(read.result));
        }
    }
    return kept_.emplace(std::string(relativeName), std::move(kept)).first->second.image;
}

void SkinPictures::DecodeAhead(std::string_view relativeName) {
    if (kept_.contains(relativeName) || ahead_.contains(relativeName)) return;
    std::future<SkinImage> decoding;
    try {
        decoding = std::async(std::launch::async, [folder = skinFolder_, size = windowSize_,
                                                   name = std::string(relativeName)] {
            return ReadSkinImage(folder, name, size);
        });
    } catch (const std::system_error&) {
        return;  // no thread to spare: Picture() decodes it when it is needed
    }
    ahead_.emplace(std::string(relativeName), std::move(decoding));
}

bool SkinPictures::IsMissing(std::string_view relativeName) const {
    const auto it = kept_.find(relativeName);
    return it != kept_.end() && it->second.missing;
}

std::vector<base::FileResult> SkinPictures::TakeProblems() {
    return std::exchange(problems_, {});
}

void SkinPictures::Release() {
    kept_.clear();
    ahead_.clear();
}

}  // namespace trq::skinui
