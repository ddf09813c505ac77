#include "ui/AboutDialog.h"

#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

#include "ui/DialogBuilder.h"
#include "ui/HyperlinkLabel.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace quorvane::ui {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    DialogBuilder builder;
    builder.Bind(res::kWebAddressControl, QStringLiteral("webAddress"), m_webAddress);
    builder.Bind(res::kNoticeControl, QStringLiteral("notice"), m_notice);
    builder.Bind(res::kOkCommand, QStringLiteral("ok"), m_ok);
    builder.Build(res::AboutDialogTemplate(), *this);
    FitTexts();

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_ok->setFocus();
}

void AboutDialog::FitTexts()
{
    // A font wider than the template's makes a line longer than its control: the line widens and
    // the box with it, keeping its right margin, so that no text is cut.
    const int margin = width() - m_ok->geometry().right();
    int right = width() - margin;
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->pixmap().isNull() && label->sizeHint().width() > label->width()) {
            label->resize(label->sizeHint().width(), label->height());
        }
        right = std::max(right, label->geometry().right());
    }
    if (right + margin > width()) {
        setFixedWidth(right + margin);
    }
}

} // namespace quorvane::ui
