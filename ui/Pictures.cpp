#include "ui/Pictures.h"

#include <QGuiApplication>
#include <QImage>

// Q_INIT_RESOURCE declares the resource's entry point in the enclosing namespace, so it must be
// used from the global one.
static void InitQuorvaneResources()
{
    Q_INIT_RESOURCE(quorvane);
}

namespace quorvane::ui {
namespace {

// The picture at `path`, or its "@2x" variant when the ratio asks for more than one pixel a point;
// Qt gives an image read from a file named "@2x" a device pixel ratio of 2.
QImage LoadImageFor(const char* path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QString doubled = QString::fromLatin1(path);
        doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QImage image(doubled);
        if (!image.isNull()) {
            return image;
        }
    }
    return QImage(QString::fromLatin1(path));
}

qreal ApplicationRatio()
{
    return qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
}

} // namespace

void InitResources()
{
    InitQuorvaneResources();
}

std::array<QPixmap, kListImageCount> LoadListImages()
{
    return LoadListImages(ApplicationRatio());
}

std::array<QPixmap, kListImageCount> LoadListImages(qreal devicePixelRatio)
{
    std::array<QPixmap, kListImageCount> images;
    const QImage loaded = LoadImageFor(kListImageStripPath, devicePixelRatio);
    const int scale = loaded.devicePixelRatio() >= 2.0 ? 2 : 1;
    const QImage strip = loaded.convertToFormat(QImage::Format_ARGB32);
    for (int index = 0; index < kListImageCount; ++index) {
        QImage picture =
            strip.copy(index * kListImageWidth * scale, 0, kListImageWidth * scale, kListImageHeight * scale);
        if (picture.isNull()) {
            picture = QImage(kListImageWidth * scale, kListImageHeight * scale, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
        }
        picture.setDevicePixelRatio(scale);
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
    return LoadBanner(ApplicationRatio());
}

QPixmap LoadBanner(qreal devicePixelRatio)
{
    return QPixmap::fromImage(LoadImageFor(kBannerPath, devicePixelRatio));
}

QIcon LoadAppIcon()
{
    // QIcon looks for "@2x" variants only for the screens present when it is made; naming them
    // keeps them for a window that moves to a sharper screen later.
    QIcon icon;
    for (const char* path : {kIcon32Path, kIcon16Path}) {
        icon.addFile(QString::fromLatin1(path));
        QString doubled = QString::fromLatin1(path);
        doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        icon.addFile(doubled);
    }
    return icon;
}

QPixmap LoadAppIconPixmap(int size)
{
    return QPixmap::fromImage(LoadImageFor(size <= 16 ? kIcon16Path : kIcon32Path, ApplicationRatio()));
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
