#pragma once

#include <QLabel>
#include <QString>

namespace quorvane::ui {

// The picture across the top of the main window; opens the banner address in the browser as soon
// as the left button goes down on it. Shows the pointing hand. GUI thread only.
class BannerImage : public QLabel
{
    Q_OBJECT

public:
    explicit BannerImage(QWidget* parent = nullptr);

    void SetAddress(const QString& address) { m_address = address; }
    [[nodiscard]] const QString& Address() const { return m_address; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_address;
};

} // namespace quorvane::ui
