#pragma once

#include <QLabel>
#include <QString>

namespace quorvane::ui {

// A label that opens its address in the browser as soon as the left button goes down anywhere on
// it, and shows the pointing hand over it. GUI thread only.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    ClickableLabel(const QString& address, QWidget* parent);

    void SetAddress(const QString& address) { m_address = address; }
    [[nodiscard]] const QString& Address() const { return m_address; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_address;
};

} // namespace quorvane::ui
