// The window during and after long checks: pending rows, the progress line, parallel probes,
// stopping, checking the broken rows again and showing only them. Real checks against loopback
// servers.

#include "GuiTestSupport.h"

#include "check/MarkerTexts.h"
#include "tests/support/LoopbackServer.h"
#include "ui/MainDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace quorvane;

namespace {

// Builds the QString from the view's pointer and length, so the view needs no terminating null,
// and its bytes are decoded as UTF-8.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A page whose links are the given paths of the same server.
std::string PageOf(const test::LoopbackServer& server, const std::vector<std::string>& paths)
{
    std::string page;
    for (const std::string& path : paths) {
        // Each link's href is the server's full address for the path, and its visible text is the
        // bare path. The links appear in the order given, which is the order the tests expect
        // their rows in.
        page += "<a href=\"" + server.Url(path) + "\">" + path + "</a>\n";
    }
    return page;
}

// The real window with its real check job; messages go to the test.
struct Window
{
    // Hands the dialog the recording prompts before anything can show a message. It then finds the
    // address field, the results table and the progress bar by objectName, so the tests drive the
    // same widgets a user would.
    Window()
    {
        dialog.SetPrompts(&prompts);
        url = dialog.findChild<QLineEdit*>(QStringLiteral("url"));
        results = dialog.findChild<QTableView*>(QStringLiteral("results"));
        progressBar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    }

    ui::ResultsListModel& Model() { return dialog.Results(); }

    // Types the address and clicks the check button, the path a user takes, rather than calling
    // into the dialog directly.
    void Check(const std::string& address)
    {
        url->setText(Q(address));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("checkSiteLinks")), Qt::LeftButton);
    }

    // Spins the event loop until the model reports no running check, giving up after 30 s. The
    // false it then returns lets callers fail through QVERIFY instead of hanging.
    bool WaitUntilFinished()
    {
        return QTest::qWaitFor([this] { return !Model().IsChecking(); }, 30000);
    }

    // The row of an address, or -1.
    int RowOf(const std::string& address)
    {
        // Compares exact row text, so the first row equal to the address wins and a heading never
        // matches an address.
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (Model().RowText(row) == address) {
                return row;
            }
        }
        return -1;
    }

    // The state of an address's row; Pending while it has no row yet.
    ProbeState StateOf(const std::string& address)
    {
        const int row = RowOf(address);
        // Mapping a missing row to Pending lets a QTRY_COMPARE against Alive keep waiting while
        // the row has not been added yet.
        return row < 0 ? ProbeState::Pending : Model().StateOfRow(row);
    }

    QAction* Command(const char* name)
    {
        // Searches the results menu's actions by objectName; a name that is not there gives
        // nullptr.
        for (QAction* action : dialog.ResultsMenu()->actions()) {
            if (action->objectName() == QLatin1String(name)) {
                return action;
            }
        }
        return nullptr;
    }

    // Each row as "kind state text | reason", for comparing whole lists.
    QStringList Snapshot()
    {
        QStringList rows;
        for (const ListRecord& record : Model().Records()) {
            // Kind, state, text and reason together make two snapshots equal only when every row
            // matches on all four, in the same order.
            rows.append(QStringLiteral("%1 %2 %3 | %4")
                            .arg(Q(KindName(record.kind)),
                                 Q(StateName(record.state)),
                                 Q(record.text),
                                 Q(record.reason)));
        }
        return rows;
    }

    // Declared before the dialog, so the prompts the dialog points to are built first and
    // destroyed after it.
    test::RecordingPrompts prompts;
    ui::MainDialog dialog;
    QLineEdit* url = nullptr;
    QTableView* results = nullptr;
    QProgressBar* progressBar = nullptr;
};

// Answers requests only once `wanted` of them are in flight together (or a while has passed),
// and records the most that ever were.
struct Gathering
{
    // Guards inFlight and most, which server handler threads change while the test thread reads
    // most.
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
    int most = 0;
    // The number of requests that must be open together before any of them is answered.
    int wanted = 4;

    void Enter()
    {
        std::unique_lock lock(mutex);
        // Counts this request in and keeps the peak. notify_all wakes the requests already waiting
        // so they re-test the count.
        most = std::max(most, ++inFlight);
        changed.notify_all();
        // Waits until enough requests are open together, for at most 3 s. On timeout it returns
        // anyway, so a check with fewer parallel probes only gets slower and the peak stays below
        // wanted. With four probes open, the fourth arrival raises inFlight to 4 and frees all
        // four at once.
        changed.wait_for(lock, std::chrono::seconds(3), [this] { return inFlight >= wanted; });
    }
    // Called right after Enter, so a request stays counted while it waits and leaves before its
    // reply is written.
    void Leave()
    {
        const std::lock_guard lock(mutex);
        --inFlight;
    }
};

} // namespace

// Each private slot is one QtTest case with its own loopback server and window, so no state
// carries over between cases.
class LongCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void PendingRowsLookDimmedUntilTheirProbeEnds()
    {
        test::LoopbackServer server;
        server.Route("/", test::Reply::Html(200, PageOf(server, {"/ok.html", "/held.html"})));
        server.Route("/ok.html", test::Reply::Html(200, "ok"));
        // The stalled route keeps the held link's probe open, so its row can be looked at while it
        // is still pending.
        server.RouteStall("/held.html");
        Window window;
        window.Check(server.Url("/"));
        // One row comes before the two links, so in page order the ok link sits at row 1 and the
        // held one at row 2.
        QTRY_COMPARE_WITH_TIMEOUT(window.RowOf(server.Url("/held.html")), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.StateOf(server.Url("/ok.html")), ProbeState::Alive, 10000);
        // Waiting for the held address's request makes sure its probe has begun, so the row is
        // pending because of an open request rather than an unstarted one.
        QTRY_COMPARE(server.Hits("/held.html"), 1);

        ui::ResultsListModel& model = window.Model();
        // The indexes are taken once and used again after the check ends, which holds only because
        // rows keep their places.
        const QModelIndex ok = model.index(1, 0);
        const QModelIndex held = model.index(2, 0);
        QVERIFY(model.IsPending(2));
        QCOMPARE(model.RowToolTip(2), QStringLiteral("Not checked yet"));
        // A pending row returns a foreground value of its own; a finished row returns none and
        // uses the view's default.
        QVERIFY(model.data(held, Qt::ForegroundRole).isValid());
        QVERIFY(!model.data(ok, Qt::ForegroundRole).isValid());
        QCOMPARE(model.RowToolTip(1), QStringLiteral("200 OK"));
        // The same picture, faded.
        QCOMPARE(model.RowImage(2), ListImage::Address);
        // Same size but different pixels: the pending icon is a changed form of the finished one,
        // not another picture.
        const QImage pending = model.data(held, Qt::DecorationRole).value<QPixmap>().toImage();
        const QImage ended = model.data(ok, Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(pending.size(), ended.size());
        QVERIFY(pending != ended);
        // The stalled request keeps the check open.
        QVERIFY(window.Model().IsChecking());

        // Once released, the pending look goes: no foreground value, and the very same icon as a
        // finished row.
        server.ReleaseStalls();
        QVERIFY(window.WaitUntilFinished());
        QVERIFY(!model.IsPending(2));
        QCOMPARE(model.RowToolTip(2), QStringLiteral("200 OK"));
        QVERIFY(!model.data(held, Qt::ForegroundRole).isValid());
        QCOMPARE(model.data(held, Qt::DecorationRole).value<QPixmap>().toImage(), ended);
    }

    void ProgressLineCountsAndThenSumsUp()
    {
        test::LoopbackServer server;
        server.Route(
            "/",
            test::Reply::Html(
                200, PageOf(server, {"/ok.html", "/missing.html", "/robots-only.html", "/held.html"})));
        server.Route("/ok.html", test::Reply::Html(200, "ok"));
        // A 999 reply is expected to count as blocked, not as broken, in the progress line.
        server.Route("/robots-only.html", test::Reply::Html(999, "no robots"));
        server.RouteStall("/held.html");
        Window window;
        // Shown first, because isVisible is false for any widget whose window is hidden, so the
        // progress bar checks would mean nothing.
        window.dialog.show();
        window.Check(server.Url("/"));
        // While held is open, three of four links are done. The missing one, which has no route,
        // counts as broken and the 999 one as blocked.
        QTRY_COMPARE_WITH_TIMEOUT(
            window.dialog.ProgressText(), QStringLiteral("Checked 3 of 4 — 1 broken, 1 blocked"), 10000);
        QVERIFY(window.progressBar->isVisible());

        server.ReleaseStalls();
        QVERIFY(window.WaitUntilFinished());
        // The list shows its rows and no more, however the line and the list were redrawn.
        QCOMPARE(window.results->verticalHeader()->count(), window.Model().rowCount());
        // The summary carries the elapsed time with one decimal, for example "4 checked in 0.3 s —
        // 1 broken, 1 blocked".
        const QRegularExpression finished(
            QStringLiteral("^4 checked in \\d+\\.\\d s — 1 broken, 1 blocked$"));
        QVERIFY2(finished.match(window.dialog.ProgressText()).hasMatch(),
                 qPrintable(window.dialog.ProgressText()));
        // The bar is hidden once the check has ended.
        QVERIFY(!window.progressBar->isVisible());
    }

    void ProgressLineTellsWhyThePageFailed()
    {
        Window window;
        // RefusedUrl gives an address nothing answers. The line is expected to carry a fixed
        // prefix followed by the connection error.
        window.Check(test::RefusedUrl("/"));
        QVERIFY(window.WaitUntilFinished());
        QCOMPARE(window.dialog.ProgressText(),
                 QStringLiteral("The page could not be fetched: A connection with the server could not be "
                                "established"));
    }

    void ProbesInParallelAndEndsWithTheSequentialList()
    {
        test::LoopbackServer server;
        Gathering gathering;
        std::atomic<bool> gather{true};
        std::vector<std::string> paths;
        // Eight pages; indexes 0, 3 and 6 answer 404, which gives the three broken rows expected
        // at the end.
        for (int index = 0; index < 8; ++index) {
            const std::string path = "/page-" + std::to_string(index) + ".html";
            paths.push_back(path);
            const int status = index % 3 == 0 ? 404 : 200;
            // Captures gathering and gather by reference, so each handler reads the flag when it
            // runs.
            server.Route(path, [&, status](const httplib::Request&, httplib::Response& response) {
                // While gathering is on, each request waits in Enter until wanted requests are
                // open at once, so the peak shows how many probes the window runs together.
                if (gather) {
                    gathering.Enter();
                    gathering.Leave();
                }
                response.status = status;
                response.set_content("page", "text/html");
            });
        }
        server.Route("/", test::Reply::Html(200, PageOf(server, paths)));

        Window parallel;
        parallel.Check(server.Url("/"));
        QVERIFY(parallel.WaitUntilFinished());
        {
            // Locked because handler threads update most under the same mutex.
            const std::lock_guard lock(gathering.mutex);
            QVERIFY2(gathering.most >= gathering.wanted, qPrintable(QString::number(gathering.most)));
        }

        // Gathering is turned off first. One probe at a time can never open four requests, so each
        // page would wait the full 3 s.
        gather = false;
        Window sequential;
        CheckOptions oneAtATime;
        // One job makes the probes run strictly one after another.
        oneAtATime.jobs = 1;
        sequential.dialog.SetCheckOptions(oneAtATime);
        sequential.Check(server.Url("/"));
        QVERIFY(sequential.WaitUntilFinished());
        // The parallel run must give the same rows, in the same order, as the sequential one,
        // whatever order its replies came back in.
        QCOMPARE(parallel.Snapshot(), sequential.Snapshot());
        // Pages 0, 3 and 6.
        QCOMPARE(parallel.Model().Counts().broken, std::size_t{3});
    }

    void EscapeStopsTheCheckAndKeepsTheList()
    {
        test::LoopbackServer server;
        server.Route("/", test::Reply::Html(200, PageOf(server, {"/ok.html", "/held.html"})));
        server.Route("/ok.html", test::Reply::Html(200, "ok"));
        server.RouteStall("/held.html");
        Window window;
        window.dialog.show();
        // Waiting for exposure lets focus and key events reach the table.
        QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
        window.Check(server.Url("/"));
        QTRY_COMPARE_WITH_TIMEOUT(window.StateOf(server.Url("/ok.html")), ProbeState::Alive, 10000);
        QTRY_COMPARE(server.Hits("/held.html"), 1);
        // Taken while the held probe is still open, to compare with the list after stopping.
        const QStringList before = window.Snapshot();

        // Whichever control has the focus.
        window.results->setFocus();
        // Escape while a check runs stops it, and the window is expected to stay open.
        QTest::keyClick(window.results, Qt::Key_Escape);
        QVERIFY(window.dialog.isVisible());
        QVERIFY(window.WaitUntilFinished());
        // The model's IsChecking can turn false before the dialog's worker has ended, so
        // IsCheckRunning is waited for on its own.
        QTRY_VERIFY(!window.dialog.IsCheckRunning());
        // Stopping changes no row: the held link keeps its pending state and its "Not checked yet"
        // tip.
        QCOMPARE(window.Snapshot(), before);
        QCOMPARE(window.Model().RowToolTip(2), QStringLiteral("Not checked yet"));
        // Only the ok link was checked, so the line reads 1 of 2 with nothing broken or blocked.
        QCOMPARE(window.dialog.ProgressText(),
                 QStringLiteral("Stopped: 1 of 2 checked — 0 broken, 0 blocked"));

        // With nothing running, Escape closes the window as before.
        window.url->setFocus();
        // The focus moves to the field first; Escape with no check running closes the window.
        QTest::keyClick(window.url, Qt::Key_Escape);
        QVERIFY(!window.dialog.isVisible());
        // The stall is released only after the window's checks, so the held probe could not have
        // ended early.
        server.ReleaseStalls();
    }

    void EscapeWhileThePageIsReadLeavesNoWaitingRow()
    {
        test::LoopbackServer server;
        // The page itself stalls, so the check is stopped while the page is still being read.
        server.RouteStall("/");
        Window window;
        window.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
        window.Check(server.Url("/"));
        // The page's request has reached the server, so the progress line is in its first phase.
        QTRY_COMPARE(server.Hits("/"), 1);
        QCOMPARE(window.dialog.ProgressText(), QStringLiteral("Getting the page..."));
        QTest::keyClick(&window.dialog, Qt::Key_Escape);
        QVERIFY(window.WaitUntilFinished());
        // No row is left, not even a waiting one, because no page was read.
        QCOMPARE(window.Model().rowCount(), 0);
        QCOMPARE(window.dialog.ProgressText(), QStringLiteral("Stopped before the page was read."));
        QVERIFY(window.dialog.isVisible());
        server.ReleaseStalls();
    }

    void CheckBrokenLinksAgainRequestsTheBrokenRowsInPlace()
    {
        test::LoopbackServer server;
        // healed switches the flaky page from 503 to 200 between the first check and the recheck.
        std::atomic<bool> healed{false};
        server.Route(
            "/",
            test::Reply::Html(
                200, PageOf(server, {"/ok.html", "/flaky.html", "/missing.html", "/robots-only.html"})));
        server.Route("/ok.html", test::Reply::Html(200, "ok"));
        server.Route("/robots-only.html", test::Reply::Html(999, "no robots"));
        server.Route("/flaky.html", [&healed](const httplib::Request&, httplib::Response& response) {
            response.status = healed ? 200 : 503;
            response.set_content("flaky", "text/html");
        });
        Window window;
        window.Check(server.Url("/"));
        QVERIFY(window.WaitUntilFinished());
        QCOMPARE(window.StateOf(server.Url("/flaky.html")), ProbeState::Broken);
        QCOMPARE(window.StateOf(server.Url("/robots-only.html")), ProbeState::Blocked);
        // Hit counts before the recheck tell which addresses it asks for again.
        const int okHits = server.Hits("/ok.html");
        const int blockedHits = server.Hits("/robots-only.html");
        // Offered in the menu once there is something broken and nothing runs.
        window.dialog.OnResultsRClick(QPoint(5, 5));
        // Right-clicking refreshes which commands are enabled. The menu is then hidden so it does
        // not stay open for the rest of the case.
        QVERIFY(window.Command("checkBrokenAgain")->isEnabled());
        window.dialog.ResultsMenu()->hide();

        // Healed before the trigger, so the recheck gets 200.
        healed = true;
        // Straight after the trigger, without spinning the event loop, the broken row is pending
        // again at its old place.
        window.Command("checkBrokenAgain")->trigger();
        // At once the rows wait again, in place.
        QVERIFY(window.Model().IsPending(window.RowOf(server.Url("/flaky.html"))));
        QVERIFY(window.WaitUntilFinished());
        QCOMPARE(window.StateOf(server.Url("/flaky.html")), ProbeState::Alive);
        // The missing link has no route, so it stays broken.
        QCOMPARE(window.StateOf(server.Url("/missing.html")), ProbeState::Broken);
        QCOMPARE(window.StateOf(server.Url("/robots-only.html")), ProbeState::Blocked);
        QCOMPARE(window.StateOf(server.Url("/ok.html")), ProbeState::Alive);
        QCOMPARE(window.Model().RowToolTip(window.RowOf(server.Url("/flaky.html"))),
                 QStringLiteral("200 OK"));
        // A heading and four links: the same rows as before, with nothing added or dropped.
        QCOMPARE(window.Model().rowCount(), 5);
        // The ok link is not requested again while the blocked one is, so the recheck takes broken
        // and blocked rows.
        QCOMPARE(server.Hits("/ok.html"), okHits);
        QVERIFY(server.Hits("/robots-only.html") > blockedHits);
        // The summary still counts all four links, not only those requested again.
        const QRegularExpression finished(
            QStringLiteral("^4 checked in \\d+\\.\\d s — 1 broken, 1 blocked$"));
        QVERIFY2(finished.match(window.dialog.ProgressText()).hasMatch(),
                 qPrintable(window.dialog.ProgressText()));
    }

    void ANewCheckStopsARecheck()
    {
        test::LoopbackServer server;
        std::atomic<bool> stall{false};
        server.Route("/", test::Reply::Html(200, PageOf(server, {"/gone.html"})));
        server.Route("/other.html", test::Reply::Html(200, "<p>nothing</p>"));
        // /gone.html always answers 404. Once stall is set, each answer is delayed by 200 ms, so
        // the recheck is still running when the menu is checked and the new check starts.
        server.Route("/gone.html", [&](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            if (stall) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        Window window;
        window.Check(server.Url("/"));
        QVERIFY(window.WaitUntilFinished());
        stall = true;
        // The recheck is started from the menu action without opening the menu.
        window.Command("checkBrokenAgain")->trigger();
        QVERIFY(window.Model().IsChecking());
        // Not offered again while it runs.
        window.dialog.OnResultsRClick(QPoint(5, 5));
        // A running recheck disables the command.
        QVERIFY(!window.Command("checkBrokenAgain")->isEnabled());
        window.dialog.ResultsMenu()->hide();
        // A new check while the recheck runs ends the recheck and replaces its rows.
        window.Check(server.Url("/other.html"));
        QVERIFY(window.WaitUntilFinished());
        QCOMPARE(window.Model().rowCount(), 1);
        // A page without links gives one marker row, and nothing is left of the recheck.
        QCOMPARE(window.Model().RowText(0), std::string(kNoLinksOrImages));
        // The stopped recheck's worker may take longer than the model to end, hence the longer
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!window.dialog.IsCheckRunning(), 10000);
    }

    void ShowBrokenOnlyHidesAliveAndPendingRows()
    {
        Window window;
        ui::ResultsListModel& model = window.Model();
        // Drives the model directly, with no worker. Each change passes the handle BeginCheck
        // returned, and FinishCheck receives it at the end.
        const auto check = model.BeginCheck();
        // Rows 0 to 6 are heading, alive, broken, blocked, pending, separator and heading; the
        // hidden-row lists below refer to this order.
        const std::vector<std::pair<std::string, RowKind>> rows = {
            {std::string(kLinksHeading), RowKind::Heading},
            {"http://127.0.0.1:9/alive", RowKind::Address},
            {"http://127.0.0.1:9/broken", RowKind::Address},
            {"http://127.0.0.1:9/blocked", RowKind::Address},
            {"http://127.0.0.1:9/pending", RowKind::Address},
            {std::string(kSeparator), RowKind::Separator},
            {std::string(kImagesHeading), RowKind::Heading},
        };
        for (const auto& [text, kind] : rows) {
            model.AppendRow(check, text, kind);
        }
        model.SetRowState(check, 1, ProbeState::Alive, QStringLiteral("200 OK"));
        model.SetRowState(check, 2, ProbeState::Broken, QStringLiteral("404 Not Found"));
        // Row 4 gets no state and stays pending.
        model.SetRowState(check, 3, ProbeState::Blocked, QStringLiteral("999"));

        // The filter is a checkable menu action; checking it applies at once.
        QAction* brokenOnly = window.Command("showBrokenOnly");
        QVERIFY(brokenOnly->isCheckable());
        brokenOnly->setChecked(true);
        // Asks the view, not the model, which rows are hidden.
        const auto hidden = [&window] {
            QList<int> hiddenRows;
            for (int row = 0; row < window.Model().rowCount(); ++row) {
                if (window.results->isRowHidden(row)) {
                    hiddenRows.append(row);
                }
            }
            return hiddenRows;
        };
        // Only the alive row 1 and the pending row 4 go. Broken, blocked, headings and the
        // separator stay.
        QCOMPARE(hidden(), (QList<int>{1, 4}));

        // Rows that come or change while it is on follow it.
        model.AppendRow(check, "http://127.0.0.1:9/late", RowKind::Address);
        // The new row 7 is pending, so it is hidden as soon as it is added.
        QCOMPARE(hidden(), (QList<int>{1, 4, 7}));
        model.SetRowState(check, 4, ProbeState::Broken, QStringLiteral("404 Not Found"));
        // Row 4 turned broken and shows again.
        QCOMPARE(hidden(), (QList<int>{1, 7}));
        model.AppendRow(check, std::string(kUnableToGetLinks), RowKind::Failure);
        // A failure row, added at 8, stays visible.
        QCOMPARE(hidden(), (QList<int>{1, 7}));

        // A selected row that goes out of sight is no longer selected.
        window.results->selectRow(4);
        // Row 4 is broken and visible, so it can be selected.
        QCOMPARE(window.results->selectionModel()->selectedRows().size(), 1);
        model.SetRowState(check, 4, ProbeState::Alive, QStringLiteral("200 OK"));
        QCOMPARE(hidden(), (QList<int>{1, 4, 7}));
        // Turning row 4 alive hides it, and its selection goes with it.
        QVERIFY(window.results->selectionModel()->selectedRows().isEmpty());

        brokenOnly->setChecked(false);
        // Unchecking shows every row again.
        QCOMPARE(hidden(), QList<int>{});
        // Closes the handle begun above.
        model.FinishCheck(check);
    }
};

// The moc include after it supplies the meta-object code for the Q_OBJECT class defined in this
// .cpp.
QUORVANE_GUI_TEST_MAIN(LongCheckTest)
#include "LongCheckTest.moc"
