/*
 * Builds one QIcon holding a pixmap for every build-time pixel table, one per size.
 */
#include "app/AppIcon.h"

#include <QImage>
#include <QPixmap>

#include "app/AppIconPixels.h"

namespace trq::app {

QIcon AppIcon() {
    QIcon icon;
    for (const IconPixels& pixels : kAppIconPixels) {
        // Each row is size * 4 bytes, one 32-bit pixel per column.
        const QImage image(reinterpret_cast<const uchar*>(pixels.argb), pixels.size, pixels.size,
                           pixels.size * 4, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace trq::app
