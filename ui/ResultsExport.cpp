/*
 * Sends the results list to the clipboard or to a file as bytes. The clipboard helpers read only
 * the model's row texts. Saving asks Prompts for a name and a format, adds an extension when
 * needed, builds the bytes with ListBytes and writes them through QSaveFile. A failed write is
 * reported through Prompts.
 */
#include "ui/ResultsExport.h"

#include "check/ListCsv.h"
#include "check/ListText.h"
#include "ui/Prompts.h"
#include "ui/ResultsListModel.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

namespace quorvane::ui {

void PutOnClipboard(const std::string& bytes)
{
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is created with
    // new and not deleted here.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CopyAllLinks(const ResultsListModel& results)
{
    PutOnClipboard(ListToText(results.RowTexts()));
}

bool CopySelectedRow(const ResultsListModel& results, int row)
{
    // The range check keeps RowText's at() from throwing when the row is -1 or rowCount().
    if (row < 0 || row >= results.rowCount()) {
        return false;
    }
    PutOnClipboard(results.RowText(row));
    return true;
}

QString WithExtension(const QString& path, ListFormat format)
{
    const QString fileName = QFileInfo(path).fileName();
    // Only the file name is searched, so a dot in a directory name does not count. A name ending
    // in a period, such as "links.", passes the test and becomes "links..txt".
    const qsizetype period = fileName.lastIndexOf(QLatin1Char('.'));
    if (period < 0 || period == fileName.size() - 1) {
        return path + (format == ListFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
    }
    // A name that has any extension is kept as it is, even if it does not match the format:
    // "links.txt" saved as CSV stays "links.txt".
    return path;
}

std::string ListBytes(const ResultsListModel& results, ListFormat format)
{
    if (format == ListFormat::Csv) {
        return ListToCsv(results.Records());
    }
    return ListToText(results.RowTexts());
}

bool WriteFileAtomically(const QString& path, const std::string& bytes, QString& errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure. cancelWriting drops the temporary file so the target is
    // left as it was.
    if (file.write(bytes.data(), size) != size) {
        errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        errorText = file.errorString();
        return false;
    }
    return true;
}

bool SaveListToFile(const ResultsListModel& results, Prompts& prompts, QWidget* parent)
{
    // The file dialog may move the current directory; put it back whatever happens.
    const QString savedDirectory = QDir::currentPath();
    bool saved = true;
    const SaveChoice chosen = prompts.AskSaveFileName(parent);
    // An empty path means the dialog was cancelled. Nothing is written and saved stays true.
    if (!chosen.path.isEmpty()) {
        const QString path = WithExtension(chosen.path, chosen.format);
        QString errorText;
        if (!WriteFileAtomically(path, ListBytes(results, chosen.format), errorText)) {
            saved = false;
            prompts.ShowMessage(parent,
                                QStringLiteral("The links could not be saved to %1.\n\n%2")
                                    .arg(QDir::toNativeSeparators(path), errorText));
        }
    }
    QDir::setCurrent(savedDirectory);
    return saved;
}

} // namespace quorvane::ui
