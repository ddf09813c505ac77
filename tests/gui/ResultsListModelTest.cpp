/*
 * Tests the GUI list model that shows a link check's rows, and the sink that feeds it from a
 * worker thread. Each BeginCheck returns a token, and any write carrying an older token is
 * dropped. Only finishing the newest check clears IsChecking and emits CheckFinished. Tests either
 * call the model directly on the GUI thread or write through ResultsListSink on a std::thread. In
 * the sink tests QTRY_VERIFY runs the event loop until the queued writes land, and the tests then
 * check text, tooltips, pictures, counts and how few model signals the batching emits.
 */
#include "ui/ResultsListModel.h"

#include "GuiTestSupport.h"

#include "check/MarkerTexts.h"
#include "http/IsLinkAlive.h"
#include "ui/Pictures.h"
#include "ui/ResultsListSink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>

using namespace quorvane;

namespace {

// Reads the display text of each row of column 0 in row order. The model has one column, as
// asserted below, so this is the whole visible list.
QStringList Texts(const ui::ResultsListModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts.append(model.data(model.index(row, 0)).toString());
    }
    return texts;
}

} // namespace

class ResultsListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void DropsWritesOfSupersededChecks()
    {
        ui::ResultsListModel model;
        const auto first = model.BeginCheck();
        model.AppendRow(first, "http://127.0.0.1:9/a", RowKind::Address);
        // Beginning a second check makes `first` stale. The append, state change and clear below
        // still carry `first`, so they leave the list with only the row added before.
        const auto second = model.BeginCheck();
        model.AppendRow(first, "stale", RowKind::Address);
        model.SetRowState(first, 0, ProbeState::Broken, QStringLiteral("stale"));
        model.RemoveAllRows(first);
        QCOMPARE(Texts(model), QStringList{"http://127.0.0.1:9/a"});
        QCOMPARE(model.RowImage(0), ListImage::Address);

        // With the current token the clear takes effect, so the list restarts from empty.
        model.RemoveAllRows(second);
        model.AppendRow(second, "http://127.0.0.1:9/b", RowKind::Address);
        // Row 7 does not exist in a one-row list, and the mark is ignored rather than failing or
        // changing the row.
        model.SetRowState(second, 7, ProbeState::Broken, QStringLiteral("no such row"));
        QCOMPARE(Texts(model), QStringList{"http://127.0.0.1:9/b"});

        // The spy is attached before either finish, so it counts only what the two calls below
        // emit.
        QSignalSpy finished(&model, &ui::ResultsListModel::CheckFinished);
        // Finishing the stale check leaves the model checking. Only the newest check's finish ends
        // it, and CheckFinished fires exactly once.
        model.FinishCheck(first);
        QVERIFY(model.IsChecking());
        model.FinishCheck(second);
        QVERIFY(!model.IsChecking());
        QCOMPARE(finished.size(), 1);
    }

    void ShowsTextPictureAndWhyTheRowHasItsMark()
    {
        ui::ResultsListModel model;
        const auto check = model.BeginCheck();
        // The heading row shows the text of kLinksHeading, which these assertions expect to read
        // "Links Detected:".
        model.AppendRow(check, std::string(kLinksHeading), RowKind::Heading);
        model.AppendRow(check, "http://127.0.0.1:9/caf\xc3\xa9", RowKind::Address);
        // A separator row is displayed as an empty string, as the third expected text shows.
        model.AppendRow(check, std::string(kSeparator), RowKind::Separator);
        // The why text given with the state becomes row 1's tooltip.
        model.SetRowState(check, 1, ProbeState::Broken, QStringLiteral("404 Not Found"));

        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Web Links"));
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(Texts(model),
                 (QStringList{"Links Detected:", QString::fromUtf8("http://127.0.0.1:9/caf\u00e9"), ""}));
        // The display role decodes the stored UTF-8 into a QString, while RowText returns the
        // stored bytes unchanged.
        QCOMPARE(model.RowText(1), std::string("http://127.0.0.1:9/caf\xc3\xa9"));
        QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(), QStringLiteral("404 Not Found"));
        // A row that never received a state has no tooltip: the role yields an invalid QVariant,
        // not an empty string.
        QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());

        // This test ties picture index 0 to a broken address and index 2 to a heading. The blocked
        // test below ties index 4 to a blocked row.
        const auto pictures = ui::LoadListImages();
        const QImage broken = model.data(model.index(1, 0), Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(broken, pictures[0].toImage());
        const QImage heading = model.data(model.index(0, 0), Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(heading, pictures[2].toImage());
        // The separator has no picture but keeps the indent of the others.
        const QImage none = model.data(model.index(2, 0), Qt::DecorationRole).value<QPixmap>().toImage();
        // The blank picture is 16 by 15 pixels and transparent, checked here at its centre pixel
        // (8, 7).
        QCOMPARE(none.size(), QSize(16, 15));
        QCOMPARE(qAlpha(none.pixel(8, 7)), 0);
    }

    void ShowsFormatControlsVisiblyButKeepsTheirBytes()
    {
        // A right-to-left override would show "gpj.exe" as "exe.jpg".
        const std::string address = "http://127.0.0.1:9/\xE2\x80\xAEgpj.exe";
        // The display text shows the control as the six visible characters backslash, u, 202E
        // rather than applying it.
        ui::ResultsListModel model;
        const auto check = model.BeginCheck();
        // The model and address are captured by reference; the thread is joined before the test
        // reads either.
        std::thread worker([&model, check, &address] {
            ui::ResultsListSink sink(model, check);
            sink.AppendRow(address, RowKind::Address);
            ProbeResult refused;
            refused.verdict = Verdict::Blocked;
            refused.status = 403;
            refused.why = "Server: AkamaiGHost \xE2\x81\xA7txt.exe";
            sink.SetRowState(0, ProbeState::Blocked, refused);
            sink.Finish();
        });
        worker.join();
        // QTRY_VERIFY runs the event loop until the queued writes and the finish have been
        // applied.
        QTRY_VERIFY(!model.IsChecking());
        QCOMPARE(Texts(model), QStringList{QStringLiteral("http://127.0.0.1:9/\\u202Egpj.exe")});
        QVERIFY(model.RowToolTip(0).endsWith(QStringLiteral("AkamaiGHost \\u2067txt.exe")));
        // Copying and saving take the row's own bytes.
        QCOMPARE(model.RowText(0), address);
    }

    void SinkForwardsFromTheWorkerThreadWithoutWaiting()
    {
        ui::ResultsListModel model;
        // The spy is made before the check starts, so it sees every busy change the sink causes.
        QSignalSpy busy(&model, &ui::ResultsListModel::BusyChanged);
        const auto check = model.BeginCheck();
        // The worker finishes before the GUI thread looks at its queue: the sink never waits.
        std::thread worker([&model, check] {
            ui::ResultsListSink sink(model, check);
            // Beginning and then ending the wait cursor accounts for the two BusyChanged signals
            // counted at the end, after which IsBusy is false.
            sink.BeginWaitCursor();
            sink.EndWaitCursor();
            sink.RemoveAllRows();
            sink.AppendRow(std::string(kLinksHeading), RowKind::Heading);
            sink.AppendRow("http://127.0.0.1:9/gone", RowKind::Address);
            sink.AppendRow("http://127.0.0.1:9/old", RowKind::Address);
            sink.AppendRow("http://127.0.0.1:9/walled", RowKind::Address);
            ProbeResult missing;
            missing.status = 404;
            missing.finalAddress = "http://127.0.0.1:9/gone";
            // The final address equals the row's own address, so the tooltip is only "404 Not
            // Found" with no redirect line.
            sink.SetRowState(1, ProbeState::Broken, missing);
            ProbeResult moved;
            moved.alive = true;
            moved.status = 200;
            moved.finalAddress = "http://127.0.0.1:9/new";
            // The final address differs from the row's address, which adds a second tooltip line,
            // "Redirected to" followed by that address.
            sink.SetRowState(2, ProbeState::Alive, moved);
            ProbeResult refused;
            refused.verdict = Verdict::Blocked;
            refused.status = 429;
            refused.why = "the server refused the check (it limits how often it may be asked)";
            // A blocked 429 gives a tooltip of the status with its reason phrase, a colon, then
            // the why text.
            sink.SetRowState(3, ProbeState::Blocked, refused);
            sink.Finish();
        });
        worker.join();
        // The worker has already finished, yet the model still has no rows: its writes sit queued
        // for the GUI thread. This shows the sink returned without waiting for them.
        QCOMPARE(model.rowCount(), 0);
        QTRY_VERIFY(!model.IsChecking());
        QCOMPARE(Texts(model),
                 (QStringList{"Links Detected:",
                              "http://127.0.0.1:9/gone",
                              "http://127.0.0.1:9/old",
                              "http://127.0.0.1:9/walled"}));
        QCOMPARE(model.RowImage(1), ListImage::Broken);
        QCOMPARE(model.RowToolTip(1), QStringLiteral("404 Not Found"));
        QCOMPARE(model.RowToolTip(2), QStringLiteral("200 OK\nRedirected to http://127.0.0.1:9/new"));
        // A blocked row has the warning sign, and its tooltip says that the server refused.
        QCOMPARE(model.RowImage(3), ListImage::Blocked);
        QCOMPARE(model.data(model.index(3, 0), Qt::DecorationRole).value<QPixmap>().toImage(),
                 ui::LoadListImages()[4].toImage());
        QCOMPARE(
            model.RowToolTip(3),
            QStringLiteral("429 Too Many Requests: the server refused the check (it limits how often it may "
                           "be asked)"));
        // Two signals: one for BeginWaitCursor and one for EndWaitCursor.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!model.IsBusy());
    }

    void SinkAppliesWritesInBatches()
    {
        // A check far quicker than the window: 5,000 rows and their marks reach the list in a few
        // slices, not one signal each, and the counts follow.
        ui::ResultsListModel model;
        // These spies count how many model signals carry the 5,000 rows and 2,500 marks.
        QSignalSpy inserted(&model, &ui::ResultsListModel::rowsInserted);
        QSignalSpy changed(&model, &ui::ResultsListModel::dataChanged);
        const auto check = model.BeginCheck();
        std::thread quick([&model, check] {
            ui::ResultsListSink sink(model, check);
            for (int row = 0; row < 5000; ++row) {
                sink.AppendRow("http://127.0.0.1:9/" + std::to_string(row), RowKind::Address);
            }
            ProbeResult missing;
            missing.status = 404;
            // Only even rows are marked, so every odd row stays pending.
            for (std::size_t row = 0; row < 5000; row += 2) {
                sink.SetRowState(row, ProbeState::Broken, missing);
            }
            sink.Finish();
        });
        quick.join();
        QTRY_VERIFY(!model.IsChecking());
        QCOMPARE(model.rowCount(), 5000);
        // At most three insert signals and two change signals for 5,000 appends and 2,500 marks
        // show that the writes were grouped.
        QVERIFY2(inserted.size() <= 3, qPrintable(QString::number(inserted.size())));
        QVERIFY2(changed.size() <= 2, qPrintable(QString::number(changed.size())));
        QCOMPARE(model.Counts().addresses, std::size_t{5000});
        // All 2,500 marked rows count as checked, and since each is Broken, also as broken.
        QCOMPARE(model.Counts().checked, std::size_t{2500});
        QCOMPARE(model.Counts().broken, std::size_t{2500});
        // Row 1 is odd and never marked, so it is pending; row 0 was marked.
        QVERIFY(model.IsPending(1));
        QVERIFY(!model.IsPending(0));

        // A steady trickle of writes is applied at most about ten times a second.
        ui::ResultsListModel trickled;
        QSignalSpy trickledRows(&trickled, &ui::ResultsListModel::rowsInserted);
        const auto second = trickled.BeginCheck();
        QElapsedTimer took;
        took.start();
        // This thread is not joined before the event loop runs, so batches are applied while it is
        // still writing.
        std::thread slow([&trickled, second] {
            ui::ResultsListSink sink(trickled, second);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
            for (int row = 0; std::chrono::steady_clock::now() < end; ++row) {
                sink.AppendRow("http://127.0.0.1:9/" + std::to_string(row), RowKind::Address);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sink.Finish();
        });
        // The wait comes before the join: the GUI thread must process batches during the 600 ms
        // the worker spends writing.
        QTRY_VERIFY(!trickled.IsChecking());
        slow.join();
        // This allows about ten batches per second of elapsed time, plus two. For example, 650 ms
        // gives 650 / 100 + 2 = 8 batches at most.
        const qint64 most = took.elapsed() / 100 + 2;
        QVERIFY2(
            trickledRows.size() <= most,
            qPrintable(QStringLiteral("%1 batches in %2 ms").arg(trickledRows.size()).arg(took.elapsed())));
        // There are more rows than batches, so at least one batch carried several rows.
        QVERIFY(trickled.rowCount() > trickledRows.size());
    }

    void SinkOfASupersededCheckIsIgnored()
    {
        ui::ResultsListModel model;
        const auto old = model.BeginCheck();
        // `old` is superseded before any of its writes are made.
        const auto newest = model.BeginCheck();
        // The spy is attached after both checks begin, so it counts only busy changes caused by
        // the sinks.
        QSignalSpy busy(&model, &ui::ResultsListModel::BusyChanged);
        std::thread worker([&model, old, newest] {
            ui::ResultsListSink stale(model, old);
            ui::ResultsListSink current(model, newest);
            current.AppendRow("http://127.0.0.1:9/new", RowKind::Address);
            // Every call through the stale sink is dropped: the wait cursor, clear, append, mark
            // and finish. That leaves the new row with its plain address picture and no
            // BusyChanged signal.
            stale.BeginWaitCursor();
            stale.RemoveAllRows();
            stale.AppendRow("http://127.0.0.1:9/old", RowKind::Address);
            stale.SetRowState(0, ProbeState::Broken, ProbeResult{});
            stale.Finish();
            // Only the current sink's finish ends the check.
            current.Finish();
        });
        worker.join();
        QTRY_VERIFY(!model.IsChecking());
        QCOMPARE(Texts(model), QStringList{"http://127.0.0.1:9/new"});
        QCOMPARE(model.RowImage(0), ListImage::Address);
        QCOMPARE(busy.size(), 0);
    }
};

QUORVANE_GUI_TEST_MAIN(ResultsListModelTest)
#include "ResultsListModelTest.moc"
