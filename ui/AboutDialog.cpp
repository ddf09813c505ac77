#include "ui/AboutDialog.h"

#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

#include "ui/DialogBuilder.h"
#include "ui/HyperlinkLabel.h"

#include <QPushButton>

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

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_ok->setFocus();
}

} // namespace quorvane::ui
