#pragma once

// Hostile picture files for the tests of the skin's picture reading.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>

namespace trq::test {

// A small, valid baseline JPEG whose frame header claims `claimed` pixels: a few hundred
// bytes that would make a decoder allocate width x height x 4 bytes.
inline QByteArray JpegClaimingSize(QSize claimed) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG")) throw std::runtime_error("cannot write a JPEG");
    // Start of frame (FF C0): length (2 bytes), precision (1), height (2), width (2).
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0 || sof + 9 > bytes.size()) throw std::runtime_error("no frame header");
    bytes[sof + 5] = static_cast<char>(claimed.height() >> 8);
    bytes[sof + 6] = static_cast<char>(claimed.height() & 0xFF);
    bytes[sof + 7] = static_cast<char>(claimed.width() >> 8);
    bytes[sof + 8] = static_cast<char>(claimed.width() & 0xFF);
    return bytes;
}

}  // namespace trq::test
