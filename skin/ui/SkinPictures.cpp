#include "skin/ui/SkinPictures.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "base/FileIo.h"
#include "skin/ui/PictureDifference.h"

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

base::FileBytes ReadPictureFile(const QString& path) {
    return base::ReadFileBounded(std::filesystem::path(path.toStdString()), kMaxSkinPictureBytes);
}

// Reads the picture's header from the file's bytes; `opened.result` says whether it may be
// decoded.
void Open(const QString& path, std::string bytes, Opened& opened) {
    opened.result = base::FileResult::Ok();
    opened.result.path = path.toStdString();
    opened.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    bytes = {};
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

// A cache entry's file mapped whole, its pages read in at once: the pixels are used in place,
// with neither a copy nor fresh memory to clear. The cache replaces an entry by renaming a
// new file over it and never writes one in place, so a mapped entry keeps its bytes.
struct EntryMemory {
    void* data = MAP_FAILED;
    std::size_t size = 0;
};

void Unmap(void* memory) {
    auto* entry = static_cast<EntryMemory*>(memory);
    ::munmap(entry->data, entry->size);
    delete entry;
}

std::unique_ptr<EntryMemory, void (*)(void*)> ReadEntry(const std::filesystem::path& path) {
    std::unique_ptr<EntryMemory, void (*)(void*)> none(nullptr, Unmap);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return none;
    struct stat info {};
    // Only a regular file of a size an entry can have: never a pipe or a device.
    constexpr std::size_t kMostEntryBytes =
        4 * std::size_t{kMaxSkinPictureSide} * kMaxSkinPictureSide + 64 * 1024;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<std::size_t>(info.st_size) > kMostEntryBytes) {
        ::close(fd);
        return none;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return none;
    return {new EntryMemory{data, size}, Unmap};
}

// The pixels of a trusted cache entry for `source`, used in place; null when there is none.
QImage CachedImage(const skin::PictureCache& cache, const skin::CacheSource& source) {
    if (!cache.Enabled()) return {};
    auto entry = ReadEntry(cache.EntryPath(source, skin::CacheKind::Pixels));
    if (!entry) return {};
    const std::string_view bytes(static_cast<const char*>(entry->data), entry->size);
    const std::optional<skin::CachedPixels> pixels = skin::DecodePixelsEntry(bytes, source);
    if (!pixels) return {};
    // Read-only: anything that would change the picture works on a copy.
    const uchar* first = static_cast<const uchar*>(entry->data) + pixels->offset;
    return QImage(first, pixels->width, pixels->height, static_cast<qsizetype>(pixels->width) * 4,
                  kPictureFormat, Unmap, entry.release());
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
                        QSize expectedSize, const skin::PictureCache& cache) {
    const QString path = SkinPicturePath(skinFolder, relativeName);
    base::FileBytes file = ReadPictureFile(path);
    if (!file.result.ok()) {
        SkinImage out;
        out.result = std::move(file.result);
        return out;
    }
    std::optional<skin::CacheSource> source;
    if (cache.Enabled()) source = skin::DescribeCacheSource(path.toStdString(), file.bytes);
    return DecodeSkinImage(path, std::move(file.bytes), expectedSize, cache, source);
}

SkinImage DecodeSkinImage(const QString& path, std::string bytes, QSize expectedSize,
                          const skin::PictureCache& cache,
                          const std::optional<skin::CacheSource>& source) {
    SkinImage out;
    if (source) {
        if (QImage cached = CachedImage(cache, *source);
            !cached.isNull() && (!expectedSize.isValid() || cached.size() == expectedSize)) {
            out.result = base::FileResult::Ok();
            out.result.path = path.toStdString();
            out.image = std::move(cached);
            return out;
        }
    }
    Opened opened;
    Open(path, std::move(bytes), opened);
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
    out.decodedFrom = source;
    return out;
}

std::string EncodeSkinImageEntry(const skin::CacheSource& source, const QImage& image) {
    const QImage pixels =
        image.format() == kPictureFormat ? image : image.convertToFormat(kPictureFormat);
    // Four bytes a pixel: the rows follow each other without padding.
    const std::string_view rows(reinterpret_cast<const char*>(pixels.constBits()),
                                static_cast<std::size_t>(pixels.sizeInBytes()));
    return skin::EncodePixelsEntry(source, pixels.width(), pixels.height(), rows);
}

SkinImageSize ReadSkinImageSize(const QString& skinFolder, std::string_view relativeName) {
    SkinImageSize out;
    const QString path = SkinPicturePath(skinFolder, relativeName);
    base::FileBytes file = ReadPictureFile(path);
    if (!file.result.ok()) {
        out.result = std::move(file.result);
        return out;
    }
    Opened opened;
    Open(path, std::move(file.bytes), opened);
    out.result = std::move(opened.result);
    if (out.result.ok()) out.size = opened.size;
    return out;
}

QImage LoadSkinImage(const QString& skinFolder, std::string_view relativeName) {
    return ReadSkinImage(skinFolder, relativeName).image;
}

SkinPictures::SkinPictures(QString skinFolder, QSize windowSize, skin::PictureCache cache)
    : skinFolder_(std::move(skinFolder)),
      windowSize_(windowSize.expandedTo(QSize(0, 0))),
      cache_(std::move(cache)) {}

SkinPictures::~SkinPictures() {
    Release();
    // A write in progress finishes: its temporary file would be left behind otherwise.
    for (std::future<void>& write : cacheWrites_) {
        if (write.valid()) write.wait();
    }
}

SkinPictures::Kept& SkinPictures::Load(std::string_view relativeName, bool whole) {
    const auto base = differenceFrom_.find(relativeName);
    const bool difference = base != differenceFrom_.end() && !whole;
    if (const auto it = kept_.find(relativeName); it != kept_.end()) {
        if (!difference && it->second.isDifference) {
            kept_.erase(it);  // only the difference is kept; the whole picture is read again below
        } else {
            return it->second;
        }
    }

    Kept kept;
    SkinImage read = ReadSkinImage(skinFolder_, relativeName, windowSize_, cache_);
    CacheLater(read);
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
    if (difference) KeepAsDifference(kept, base->second);
    return kept_.insert_or_assign(std::string(relativeName), std::move(kept)).first->second;
}

void SkinPictures::KeepAsDifference(Kept& kept, const std::string& base) {
    if (kept.isDifference) return;
    kept.difference = CopyDifferingParts(kept.image, Load(base, true).image);
    kept.base = base;
    kept.isDifference = true;
    kept.image = QImage();  // the whole picture is freed
}

void SkinPictures::CacheLater(const SkinImage& read) {
    if (!read.decodedFrom || read.image.isNull()) return;
    std::erase_if(cacheWrites_, [](const std::future<void>& write) {
        return write.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    try {
        cacheWrites_.push_back(std::async(
            std::launch::async,
            [cache = cache_, source = *read.decodedFrom, image = read.image]() mutable {
                // The future keeps this function until it is dropped: the picture must not stay
                // with it (it may have been released long since).
                const std::string entry = EncodeSkinImageEntry(source, std::exchange(image, {}));
                cache.Write(source, skin::CacheKind::Pixels, entry);
            }));
    } catch (const std::system_error&) {
        // No thread to spare: the picture is decoded again next time.
    }
}

const QImage& SkinPictures::Picture(std::string_view relativeName) {
    return Load(relativeName, true).image;
}

void SkinPictures::Keep(std::string_view relativeName) {
    Load(relativeName, false);
}

void SkinPictures::DrawTo(QPainter& painter, std::string_view relativeName, const QRect& area) {
    const QRect part = area & QRect(QPoint(0, 0), windowSize_);
    if (part.isEmpty()) return;
    const Kept& kept = Load(relativeName, false);
    if (!kept.isDifference) {
        painter.drawImage(part.topLeft(), kept.image, part & kept.image.rect());
        return;
    }
    const QImage& base = Load(kept.base, true).image;
    painter.drawImage(part.topLeft(), base, part & base.rect());
    for (const DifferingParts::Part& piece : kept.difference.parts) {
        const QRect shown = piece.area & part;
        if (!shown.isEmpty()) {
            painter.drawImage(shown.topLeft(), piece.image,
                              shown.translated(-piece.area.topLeft()));
        }
    }
}

void SkinPictures::KeepDifference(std::string_view relativeName, std::string_view baseName) {
    // A base is drawn whole: one kept as a difference itself would have nothing under it.
    const bool isABase =
        std::any_of(differenceFrom_.begin(), differenceFrom_.end(),
                    [&](const auto& entry) { return entry.second == relativeName; });
    if (relativeName == baseName || differenceFrom_.contains(baseName) || isABase) return;
    differenceFrom_.insert_or_assign(std::string(relativeName), std::string(baseName));
    if (const auto it = kept_.find(relativeName); it != kept_.end()) {
        KeepAsDifference(it->second, std::string(baseName));
    }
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
}

}  // namespace trq::skinui
