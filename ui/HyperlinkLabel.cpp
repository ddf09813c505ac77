#include "ui/HyperlinkLabel.h"

#include "res/Resources.h"
#include "res/Site.h"

#include "ui/OpenAddress.h"
#include "ui/QtText.h"

#include <QMouseEvent>
#include <QPalette>

namespace quorvane::ui {

HyperlinkLabel::HyperlinkLabel(QWidget* parent)
    : QLabel(parent)
    , m_address(ToQString(res::kLinkAddress))
{
    // Blue in every colour group, so the label looks the same whether or not the window is active.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(res::LoadHandCursor());
    setFocusPolicy(Qt::NoFocus);
}

void HyperlinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_address.isEmpty()) {
            m_address = text();
        }
        OpenAddress(m_address.toUtf8());
    }
    QLabel::mousePressEvent(event);
}

} // namespace quorvane::ui
