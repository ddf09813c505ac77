#pragma once

#include "ui/ClickableLabel.h"

namespace quorvane::ui {

// The picture across the top of the main window; a click opens the banner address.
class BannerImage : public ClickableLabel
{
    Q_OBJECT

public:
    explicit BannerImage(QWidget* parent = nullptr);
};

} // namespace quorvane::ui
