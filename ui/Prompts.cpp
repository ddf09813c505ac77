#include "ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quorvane::ui {

void DesktopPrompts::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Quorvane"), text, QMessageBox::Ok);
}

QString DesktopPrompts::AskSaveFileName(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
    // The dialog then asks before replacing links.txt when the user types "links", the name that
    // will really be written.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace quorvane::ui
