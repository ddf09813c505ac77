/*
 * Checks the status-line texts built from a ProbeCounts while probing, after a stop, after
 * finishing with an elapsed time, and after a failed page fetch, including how they group digits
 * in thousands.
 */
#include "ui/ProgressText.h"

#include "GuiTestSupport.h"

#include <QTest>

using namespace quorvane;

class ProgressTextTest : public QObject
{
    Q_OBJECT

private slots:
    void TellsTheCountsWithThousandsSeparators()
    {
        ui::ProbeCounts counts;
        counts.addresses = 1100;
        counts.checked = 370;
        counts.broken = 4;
        counts.blocked = 1;
        QCOMPARE(ui::ProbingText(counts), QStringLiteral("Checked 370 of 1,100 — 4 broken, 1 blocked"));
        QCOMPARE(ui::StoppedText(counts),
                 QStringLiteral("Stopped: 370 of 1,100 checked — 4 broken, 1 blocked"));
        counts.checked = 1100;
        counts.broken = 90;
        counts.blocked = 10;
        // The elapsed time goes in as milliseconds and comes out to one decimal: 6840 gives 6.8 s,
        // and 61050 gives 61.0 s, keeping the trailing zero.
        QCOMPARE(ui::FinishedText(counts, 6840),
                 QStringLiteral("1,100 checked in 6.8 s — 90 broken, 10 blocked"));
        // Seven digits show that the separator repeats every three places, giving 1,234,567.
        counts.checked = 1234567;
        QCOMPARE(ui::FinishedText(counts, 61050),
                 QStringLiteral("1,234,567 checked in 61.0 s — 90 broken, 10 blocked"));
        QCOMPARE(ui::PageFailureText(QStringLiteral("404 Not Found")),
                 QStringLiteral("The page could not be fetched: 404 Not Found"));
    }
};

QUORVANE_GUI_TEST_MAIN(ProgressTextTest)
#include "ProgressTextTest.moc"
