#include "ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quorvane::ui {
namespace {

const QString kTextFilter = QStringLiteral("Text (*.txt)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

} // namespace

void DesktopPrompts::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Quorvane"), text, QMessageBox::Ok);
}

SaveChoice DesktopPrompts::AskSaveFileName(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kTextFilter, kCsvFilter});
    // The dialog then asks before replacing links.txt when the user types "links", the name that
    // will really be written; the suffix follows the chosen format.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kCsvFilter ? QStringLiteral("csv") : QStringLiteral("txt"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().constFirst(),
            dialog.selectedNameFilter() == kCsvFilter ? ListFormat::Csv : ListFormat::Text};
}

} // namespace quorvane::ui
