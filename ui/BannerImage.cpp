#include "ui/BannerImage.h"

#include "res/Resources.h"
#include "res/Site.h"

#include "ui/OpenAddress.h"
#include "ui/QtText.h"

#include <QMouseEvent>

namespace quorvane::ui {

BannerImage::BannerImage(QWidget* parent)
    : QLabel(parent)
    , m_address(ToQString(res::kBannerAddress))
{
    setCursor(res::LoadHandCursor());
    setFocusPolicy(Qt::NoFocus);
}

void BannerImage::mousePressEvent(QMouseEvent* event)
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
