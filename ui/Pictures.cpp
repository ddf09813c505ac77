#include "ui/Pictures.h"

#include <QImage>

// Q_INIT_RESOURCE declares the resource's entry point in the enclosing namespace, so it must be
// used from the global one.
static void InitQuorvaneResources()
{
    Q_INIT_RESOURCE(quorvane);
}

namespace quorvane::ui {

void InitResources()
{
    InitQuorvaneResources();
}

std::array<QPixmap, kListImageCount> LoadListImages()
{
    std::array<QPixmap, kListImageCount> images;
    const QImage strip = QImage(kListImageStripPath).convertToFormat(QImage::Format_ARGB32);
    for (int index = 0; index < kListImageCount; ++index) {
        QImage picture = strip.copy(index * kListImageWidth, 0, kListImageWidth, kListImageHeight);
        if (picture.isNull()) {
            picture = QImage(kListImageWidth, kListImageHeight, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
        }
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if ((line[x] & RGB_MASK) == (kListImageMaskColour & RGB_MASK)) {
                    line[x] = qRgba(0, 0, 0, 0);
                }
            }
        }
        images[static_cast<std::size_t>(index)] = QPixmap::fromImage(picture);
    }
    return images;
}

QPixmap LoadBanner()
{
    return QPixmap(kBannerPath);
}

QIcon LoadAppIcon()
{
    QIcon icon;
    icon.addFile(kIcon32Path, QSize(32, 32));
    icon.addFile(kIcon16Path, QSize(16, 16));
    return icon;
}

QPixmap LoadAppIconPixmap(int size)
{
    return QPixmap(size <= 16 ? kIcon16Path : kIcon32Path);
}

QCursor LoadHandCursor()
{
    const QPixmap hand(kHandCursorPath);
    if (hand.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(hand, kHandCursorHotSpot.x(), kHandCursorHotSpot.y());
}

} // namespace quorvane::ui
