#pragma once

// The pictures of res/images, compiled in through res/quorvane.qrc, loaded as Qt pictures, icons and
// cursors. GUI thread only.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QRgb>

#include <array>

namespace quorvane::ui {

// Registers the compiled-in pictures with Qt's resource system. Call once in main (and in each
// test program) before any window is built.
void InitResources();

inline constexpr int kListImageWidth = 16;
inline constexpr int kListImageHeight = 15;
inline constexpr int kListImageCount = 5;
// Teal, red 0, green 128, blue 128: the strip's background, which is transparent.
inline constexpr QRgb kListImageMaskColour = qRgb(0, 128, 128);
inline constexpr QPoint kHandCursorHotSpot{5, 0};

inline constexpr const char* kListImageStripPath = ":/images/list-strip.png";
inline constexpr const char* kBannerPath = ":/images/banner.png";
inline constexpr const char* kIcon16Path = ":/images/icon-16.png";
inline constexpr const char* kIcon32Path = ":/images/icon-32.png";
inline constexpr const char* kHandCursorPath = ":/images/cursor-hand.png";

// Each picture also comes at twice its size, named with "@2x" before the extension. For a device
// pixel ratio above 1 that variant is loaded, and Qt marks it with a ratio of 2 from its name, so
// that it takes the same room as the plain one and stays sharp. Without a ratio given, the
// application's (its screens' highest) is used.

// The five row pictures cut from the strip (red cross, cyan arrow, magenta arrow onto a bar,
// red exclamation mark, yellow warning sign), each 16 x 15 with the mask colour made transparent.
std::array<QPixmap, kListImageCount> LoadListImages();
std::array<QPixmap, kListImageCount> LoadListImages(qreal devicePixelRatio);
QPixmap LoadBanner();
QPixmap LoadBanner(qreal devicePixelRatio);
// The application icon at 32 x 32 and 16 x 16, and both at twice the size.
QIcon LoadAppIcon();
QPixmap LoadAppIconPixmap(int size);
// The pointing hand, hot spot at the fingertip; the arrow when the picture is missing.
QCursor LoadHandCursor();

} // namespace quorvane::ui
