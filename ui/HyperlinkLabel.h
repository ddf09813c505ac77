#pragma once

#include "ui/ClickableLabel.h"

namespace quorvane::ui {

// A one-line label drawn in blue and underlined; a click anywhere on it opens the link address.
class HyperlinkLabel : public ClickableLabel
{
    Q_OBJECT

public:
    explicit HyperlinkLabel(QWidget* parent = nullptr);
};

} // namespace quorvane::ui
