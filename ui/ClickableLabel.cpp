/*
 * Opens a label's address on a left press and then passes the press on to QLabel's own handling.
 */
#include "ui/ClickableLabel.h"

#include "ui/OpenAddress.h"
#include "ui/Pictures.h"

#include <QMouseEvent>

namespace quorvane::ui {

ClickableLabel::ClickableLabel(const QString& address, QWidget* parent)
    : QLabel(parent)
    , m_address(address)
{
    setCursor(LoadHandCursor());
    setFocusPolicy(Qt::NoFocus);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // An empty address falls back to the label's text, which is kept as the address from then
        // on.
        if (m_address.isEmpty()) {
            m_address = text();
        }
        OpenAddress(m_address.toUtf8());
    }
    QLabel::mousePressEvent(event);
}

} // namespace quorvane::ui
