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
    builder.Replace(res::kWebAddressControl,
                    [this](QWidget* owner) { return m_webAddress = new HyperlinkLabel(owner); });
    builder.Replace(res::kNoticeControl,
                    [this](QWidget* owner) { return m_notice = new HyperlinkLabel(owner); });
    builder.Build(res::AboutDialogTemplate(), *this);
    m_webAddress->setObjectName(QStringLiteral("webAddress"));
    m_notice->setObjectName(QStringLiteral("notice"));

    auto* ok = qobject_cast<QPushButton*>(FindControl(*this, res::kOkCommand));
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

} // namespace quorvane::ui
