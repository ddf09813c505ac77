/*
 * Makes the main window's banner picture a clickable label that opens the banner address.
 */
#include "ui/BannerImage.h"

#include "res/Site.h"

#include "ui/QtText.h"

namespace quorvane::ui {

BannerImage::BannerImage(QWidget* parent)
    : ClickableLabel(ToQString(res::kBannerAddress), parent)
{}

} // namespace quorvane::ui
