#include "ui/HyperlinkLabel.h"

#include "res/Site.h"

#include "ui/QtText.h"

#include <QPalette>

namespace quorvane::ui {

HyperlinkLabel::HyperlinkLabel(QWidget* parent)
    : ClickableLabel(ToQString(res::kLinkAddress), parent)
{
    // Blue in every colour group, so the label looks the same whether or not the window is active.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

} // namespace quorvane::ui
