#pragma once

#include <QLabel>
#include <QString>

namespace quorvane::ui {

// A one-line label drawn in blue and underlined that opens its address in the browser as soon as
// the left button goes down anywhere on it. Shows the pointing hand. GUI thread only.
class HyperlinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HyperlinkLabel(QWidget* parent = nullptr);

    void SetAddress(const QString& address) { m_address = address; }
    [[nodiscard]] const QString& Address() const { return m_address; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_address;
};

} // namespace quorvane::ui
