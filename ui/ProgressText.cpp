/*
 * Builds the progress line's English sentences from a check's counts: each function fills a fixed
 * template, numbers are formatted in the US English locale whatever the desktop's language, and
 * one helper supplies the shared broken and blocked tail.
 */
#include "ui/ProgressText.h"

#include <QLocale>

namespace quorvane::ui {
namespace {

// The window's texts are English; so are its numbers, whatever the desktop's language.
QString Number(std::size_t count)
{
    // The US English locale groups thousands with commas, so a count of 1100 reads "1,100".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(count));
}

QString Marks(const ProbeCounts& counts)
{
    return QStringLiteral("%1 broken, %2 blocked").arg(Number(counts.broken), Number(counts.blocked));
}

} // namespace

QString FetchingText()
{
    return QStringLiteral("Getting the page...");
}

QString ProbingText(const ProbeCounts& counts)
{
    return QStringLiteral("Checked %1 of %2 — %3")
        .arg(Number(counts.checked), Number(counts.addresses), Marks(counts));
}

QString FinishedText(const ProbeCounts& counts, qint64 elapsedMs)
{
    // Milliseconds become seconds with one decimal, so 6834 ms shows as "6.8".
    const QString seconds = QLocale(QLocale::English, QLocale::UnitedStates)
                                .toString(static_cast<double>(elapsedMs) / 1000.0, 'f', 1);
    return QStringLiteral("%1 checked in %2 s — %3").arg(Number(counts.checked), seconds, Marks(counts));
}

QString StoppedText(const ProbeCounts& counts)
{
    return QStringLiteral("Stopped: %1 of %2 checked — %3")
        .arg(Number(counts.checked), Number(counts.addresses), Marks(counts));
}

QString PageFailureText(const QString& reason)
{
    return QStringLiteral("The page could not be fetched: %1").arg(reason);
}

} // namespace quorvane::ui
