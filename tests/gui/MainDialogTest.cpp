/*
 * Drives the real main dialog with its check swapped out. Window builds the dialog on the heap,
 * hands it recording prompts and a FakeCheck runner through SetCheckRunner, and finds its widgets
 * by objectName. Tests that pass nullptr as the runner run a real check against a loopback server
 * instead. Fill loads the model through the same BeginCheck, AppendRow and FinishCheck calls a
 * check makes, so menu commands, the clipboard, saving and row refusal can be tried on any list
 * without a worker. FakeCheck records what it was asked under a mutex and loops until stopped,
 * which shows how a new check, closing or destroying the window ends a run.
 */
#include "ui/MainDialog.h"

#include "GuiTestSupport.h"
#include "res/Site.h"

#include "check/MarkerTexts.h"
#include "check/ResultsSink.h"
#include "net/Version.h"
#include "tests/support/LoopbackServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace quorvane;

namespace {

// Decodes the view's bytes as UTF-8 by pointer and length, so no terminating null is needed.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A check that writes the rows it is given and then waits until it is told to stop; records what
// it was asked to check and whether it saw the stop.
struct FakeCheck
{
    // Guards addresses and rawAddresses. The runner appends to them on the check's thread while
    // the test thread reads them through Addresses and RawAddresses.
    std::mutex mutex;
    QStringList addresses;
    // Kept as std::string as well, because converting to QString decodes UTF-8 and would not keep
    // a lone non-UTF-8 byte unchanged.
    std::vector<std::string> rawAddresses;
    // started and stopped count runs that began and ended. They are atomic because QTRY polls them
    // from the test thread.
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    // The jobs option of the latest run.
    std::atomic<int> jobs{0};
    // When not empty, the rows a run writes in place of the list. rows and busy are set by the
    // test before it starts a run.
    std::vector<std::string> rows;
    // When true, a run turns on the wait cursor through the sink.
    bool busy = false;

    ui::MainDialog::CheckRunner Runner()
    {
        // The lambda captures this, so the FakeCheck must outlive every run. Window deletes the
        // dialog in its destructor body, before fake is destroyed.
        return [this](const std::string& address,
                      ResultsSink& sink,
                      const CheckOptions& options,
                      std::stop_token stop) {
            {
                const std::lock_guard lock(mutex);
                addresses.append(QString::fromStdString(address));
                rawAddresses.push_back(address);
            }
            CheckOutcome outcome;
            // Recorded so tests can see the jobs value the dialog passes.
            jobs = options.jobs;
            if (busy) {
                sink.BeginWaitCursor();
            }
            if (!rows.empty()) {
                // Clears the list first, so the given rows replace whatever was shown, the waiting
                // row included.
                sink.RemoveAllRows();
                for (const std::string& row : rows) {
                    sink.AppendRow(row, RowKind::Address);
                }
            }
            // Counted only after the rows are written, so a test that waits for started can next
            // look for those rows.
            ++started;
            // A stop request is the only way out, so each run ends through the dialog's stop. The
            // token is polled every 2 ms.
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Writes after the stop must never show.
            sink.AppendRow("written after the stop", RowKind::Address);
            ++stopped;
            // The run reports itself as stopped.
            outcome.stopped = true;
            return outcome;
        };
    }

    // Returns a copy taken under the lock.
    std::vector<std::string> RawAddresses()
    {
        const std::lock_guard lock(mutex);
        return rawAddresses;
    }

    QStringList Addresses()
    {
        const std::lock_guard lock(mutex);
        return addresses;
    }
};

// Maps marker texts to the row kinds a check gives them. The no-links marker counts as a heading,
// the please-wait text as a notice, and any other text as an address.
RowKind KindOfText(std::string_view text)
{
    if (text == kLinksHeading || text == kImagesHeading || text == kNoLinksOrImages) {
        return RowKind::Heading;
    }
    if (text == kSeparator) {
        return RowKind::Separator;
    }
    if (text == kUnableToGetLinks) {
        return RowKind::Failure;
    }
    return text == kPleaseWait ? RowKind::Notice : RowKind::Address;
}

// The main window with its seams taken by the test.
struct Window
{
    Window()
        : Window(nullptr)
    {}

    // A null aboutText uses the dialog's default constructor. Otherwise the given text is passed,
    // which lets a case give an empty one.
    explicit Window(const QString* aboutText)
        : dialog(aboutText != nullptr ? new ui::MainDialog(nullptr, *aboutText) : new ui::MainDialog)
    {
        // Set before anything can start a check, so no run reaches the real runner or real
        // prompts.
        dialog->SetPrompts(&prompts);
        dialog->SetCheckRunner(fake.Runner());
        url = dialog->findChild<QLineEdit*>(QStringLiteral("url"));
        results = dialog->findChild<QTableView*>(QStringLiteral("results"));
        checkSiteLinks = dialog->findChild<QPushButton*>(QStringLiteral("checkSiteLinks"));
    }

    // The body runs before the members are destroyed, so the dialog and its check go while fake
    // and prompts still exist.
    ~Window() { delete dialog; }
    // A copy would delete the same dialog twice.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ui::ResultsListModel& Model() { return dialog->Results(); }

    // Puts rows into the list as a finished check would have left them, each of the kind a check
    // gives a row with that text.
    void Fill(const std::vector<std::string>& rows)
    {
        // Runs no worker. The begin, clear, append and finish calls share one handle, leaving the
        // list as a finished check would.
        const auto check = Model().BeginCheck();
        Model().RemoveAllRows(check);
        for (const std::string& row : rows) {
            Model().AppendRow(check, row, KindOfText(row));
        }
        Model().FinishCheck(check);
    }

    QStringList Rows()
    {
        QStringList rows;
        for (int row = 0; row < Model().rowCount(); ++row) {
            rows.append(Q(Model().RowText(row)));
        }
        return rows;
    }

    // The results menu's action for a command, by its objectName.
    QAction* Command(const char* name)
    {
        for (QAction* action : dialog->ResultsMenu()->actions()) {
            if (action->objectName() == QLatin1String(name)) {
                return action;
            }
        }
        return nullptr;
    }

    // Builds a mouse context-menu event at the local point with its matching global point and
    // delivers it synchronously, as a right-click would.
    void RightClick(QWidget* widget, QPoint where)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, widget->mapToGlobal(where));
        QApplication::sendEvent(widget, &event);
    }

    test::RecordingPrompts prompts;
    // Its opened list is what the cases compare against the addresses sent to the browser.
    test::UrlRecorder browser;
    FakeCheck fake;
    // Owned, and deleted in the destructor. A case may delete it early and set it to nullptr.
    ui::MainDialog* dialog;
    QLineEdit* url = nullptr;
    QTableView* results = nullptr;
    QPushButton* checkSiteLinks = nullptr;
};

// The values run from kDoubleClick to kCopySelected without gaps. The data function loops over
// them and indexes its names array with them.
enum Command
{
    kDoubleClick,
    kCheckSelected,
    kOpenSelected,
    kCopySelected,
};

const char* const kAddressRow = "http://127.0.0.1:9/page.html";

// The refusal lists in the data function use these indexes: 0 links heading, 1 images heading, 2
// separator, 3 unable-to-get-links, 4 no-links marker, 5 please wait, 6 address.
const std::vector<std::string> kAllRows = {std::string(kLinksHeading),
                                           std::string(kImagesHeading),
                                           std::string(kSeparator),
                                           std::string(kUnableToGetLinks),
                                           std::string(kNoLinksOrImages),
                                           std::string(kPleaseWait),
                                           kAddressRow};

QByteArray ClipboardBytes()
{
    // Reads the raw text/plain bytes instead of text(), so non-UTF-8 bytes compare exactly. No
    // mime data gives an empty array.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr ? mime->data(QStringLiteral("text/plain")) : QByteArray();
}

void SetClipboard(const QByteArray& bytes)
{
    // setMimeData hands ownership of the new object to the clipboard.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The records of a CSV text, by RFC 4180: quoted fields may hold commas, quotes and line breaks.
QList<QStringList> ParseCsv(const QByteArray& bytes)
{
    // Only CRLF outside quotes ends a record, and a record is added only there, so a last line
    // without CRLF is dropped. A lone LF or CR outside quotes stays in the field. For example,
    // "a,""b""",c followed by CRLF gives one record holding a,"b" and c.
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    bool quoted = false;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, and the index skips the second.
            if (c == '"' && at + 1 < bytes.size() && bytes[at + 1] == '"') {
                field += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.append(QString::fromUtf8(field));
            field.clear();
        } else if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            record.append(QString::fromUtf8(field));
            field.clear();
            records.append(record);
            record.clear();
            ++at;
        } else {
            field += c;
        }
    }
    return records;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MainDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void OpensWithTheDefaultAddressAndAnEmptyList()
    {
        Window window;
        QCOMPARE(window.url->text(), Q(res::kDefaultAddress));
        QCOMPARE(window.Model().rowCount(), 0);
        QCOMPARE(window.Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Web Links"));
        QVERIFY(!window.results->horizontalHeader()->isHidden());
        QVERIFY(window.results->showGrid());
        QCOMPARE(window.results->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(window.results->selectionBehavior(), QAbstractItemView::SelectRows);
        // The column fills the table minus the frame on both sides. A 400-pixel table with a
        // 1-pixel frame gives a 398-pixel column.
        const int clientWidth = window.results->width() - 2 * window.results->frameWidth();
        QCOMPARE(window.results->columnWidth(0), clientWidth);
        QVERIFY(!window.dialog->windowIcon().isNull());
        window.dialog->show();
        // Focus is checked only after exposure, when the window has handed it out.
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        QCOMPARE(QApplication::focusWidget(), window.checkSiteLinks);
    }

    void BlankFieldAsksForAnAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("tab and blanks") << QStringLiteral(" \t ");
    }

    void BlankFieldAsksForAnAddress()
    {
        QFETCH(QString, typed);
        Window window;
        // A row is put in first so the case can see that the click empties the list.
        window.Fill({kAddressRow});
        window.url->setText(typed);
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        // One message asks for an address. The list is cleared, no run starts, and the typed
        // blanks are left in the field.
        QCOMPARE(window.prompts.messages, QStringList{"Please enter a URL."});
        QCOMPARE(window.Model().rowCount(), 0);
        QVERIFY(!window.dialog->IsCheckRunning());
        QVERIFY(window.fake.Addresses().isEmpty());
        QCOMPARE(window.url->text(), typed);
    }

    void EnterInTheFieldStartsACheckOfTheTypedText()
    {
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        window.url->setFocus();
        // The leading blank is kept: the runner receives the text exactly as typed.
        window.url->setText(QStringLiteral(" server/docs/"));
        QTest::keyClick(window.url, Qt::Key_Return);
        // Before the runner writes anything, the list holds only the waiting row, with the heading
        // icon.
        QCOMPARE(window.Rows(), QStringList{"Please Wait..."});
        QCOMPARE(window.Model().RowImage(0), ListImage::Heading);
        QTRY_COMPARE(window.fake.started.load(), 1);
        QCOMPARE(window.fake.Addresses(), QStringList{" server/docs/"});
        QVERIFY(window.dialog->IsCheckRunning());
        // Ends the fake run, whose loop would otherwise last until the window is destroyed.
        window.dialog->StopChecks();
    }

    void ChecksAPageFromTheFieldToTheMarkedList()
    {
        test::LoopbackServer server;
        const std::string ok = server.Url("/ok.html");
        const std::string missing = server.Url("/missing.html");
        const std::string image = server.Url("/logo.gif");
        // The page links to ok and missing and shows one image. missing has no route, so it is
        // expected to come back 404.
        server.Route("/",
                     test::Reply::Html(200,
                                       "<a href=\"" + ok + "\">ok</a> <a href=\"" + missing +
                                           "\">gone</a> <img src=\"" + image + "\">"));
        server.Route("/ok.html", test::Reply::Html(200, "<p>ok</p>"));
        server.Route("/logo.gif", test::Reply::Text(200, "GIF89a"));

        Window window;
        // A null runner makes the dialog run its own check against the server.
        window.dialog->SetCheckRunner(nullptr);
        window.url->setText(Q(server.Url("/")));
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        // Allows up to 30 s for the real probes.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Model().IsChecking(), 30000);

        // Links, a blank separator row, then the images, all in page order.
        QCOMPARE(window.Rows(),
                 (QStringList{"Links Detected:", Q(ok), Q(missing), "", "Images Detected:", Q(image)}));
        const QList<ListImage> expected = {ListImage::Heading,
                                           ListImage::Address,
                                           ListImage::Broken,
                                           ListImage::None,
                                           ListImage::Heading,
                                           ListImage::Address};
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            QCOMPARE(window.Model().RowImage(row), expected[row]);
        }
        QCOMPARE(window.Model().RowToolTip(1), QStringLiteral("200 OK"));
        QCOMPARE(window.Model().RowToolTip(2), QStringLiteral("404 Not Found"));
        // No wait cursor is left once the check ends.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The worker can outlast the model's checking flag, hence the separate wait.
        QTRY_VERIFY(!window.dialog->IsCheckRunning());
    }

    void PagesWithoutAddressesGiveOneMarkerRow_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("nothing to list")
            << true << Q(kNoLinksOrImages) << int(ListImage::Heading) << QString();
        // The refused address gives the failure marker, and its tip carries the connection error.
        QTest::newRow("page not fetched")
            << false << Q(kUnableToGetLinks) << int(ListImage::Failure)
            << QStringLiteral("No response: A connection with the server could not be "
                              "established");
    }

    void PagesWithoutAddressesGiveOneMarkerRow()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, row);
        QFETCH(int, image);
        QFETCH(QString, toolTip);
        test::LoopbackServer server;
        server.Route("/plain.html", test::Reply::Html(200, "<p>no links here</p>"));
        Window window;
        window.dialog->SetCheckRunner(nullptr);
        window.url->setText(Q(reachable ? server.Url("/plain.html") : test::RefusedUrl("/")));
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Model().IsChecking(), 30000);
        // Either way there is exactly one row, with the expected image and tip.
        QCOMPARE(window.Rows(), QStringList{row});
        QCOMPARE(int(window.Model().RowImage(0)), image);
        QCOMPARE(window.Model().RowToolTip(0), toolTip);
    }

    void RowCommandsRefuseTheirRows_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("acts");
        // Which rows each command refuses; "Please Wait..." is refused by none.
        const QList<int> refusedByDoubleClick = {0, 1, 2, 3, 4};
        // Double-click acts only on rows 5 and 6, the waiting row and the address. Check and open
        // also act on row 3, the unable-to-get-links row. Copy acts on every row.
        const QList<int> refusedByCheckAndOpen = {0, 1, 2, 4};
        const char* const names[] = {"double-click", "check selected", "open selected", "copy selected"};
        // Four commands times seven rows gives 28 cases, named like: double-click on "Links
        // Detected:".
        for (int command = kDoubleClick; command <= kCopySelected; ++command) {
            for (int row = 0; row < static_cast<int>(kAllRows.size()); ++row) {
                bool acts = true;
                if (command == kDoubleClick) {
                    acts = !refusedByDoubleClick.contains(row);
                } else if (command == kCheckSelected || command == kOpenSelected) {
                    acts = !refusedByCheckAndOpen.contains(row);
                }
                const QString name = QStringLiteral("%1 on \"%2\"")
                                         .arg(names[command], Q(kAllRows[static_cast<std::size_t>(row)]));
                QTest::newRow(qPrintable(name)) << command << row << acts;
            }
        }
    }

    void RowCommandsRefuseTheirRows()
    {
        QFETCH(int, command);
        QFETCH(int, row);
        QFETCH(bool, acts);
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        window.Fill(kAllRows);
        window.url->setText(QStringLiteral("typed by the user"));
        SetClipboard("before");
        const QString text = Q(kAllRows[static_cast<std::size_t>(row)]);

        // Every command works on the selected row.
        window.results->selectRow(row);
        switch (command) {
        case kDoubleClick: {
            const QRect cell = window.results->visualRect(window.Model().index(row, 0));
            // A real double-click comes after a single click, so both are sent at the cell's
            // centre.
            QTest::mouseClick(window.results->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(window.results->viewport(), Qt::LeftButton, {}, cell.center());
            // An accepted double-click only puts the row into the field; no check starts.
            QCOMPARE(window.url->text(), acts ? text : QStringLiteral("typed by the user"));
            QVERIFY(window.fake.Addresses().isEmpty());
            break;
        }
        case kCheckSelected:
            // When accepted, the row goes into the field and a check of it starts with the waiting
            // row. When refused, all seven rows stay.
            window.Command("checkSelectedUrl")->trigger();
            QCOMPARE(window.url->text(), acts ? text : QStringLiteral("typed by the user"));
            if (acts) {
                QTRY_COMPARE(window.fake.Addresses(), QStringList{text});
                QCOMPARE(window.Rows(), QStringList{"Please Wait..."});
            } else {
                QCOMPARE(window.Model().rowCount(), static_cast<int>(kAllRows.size()));
            }
            break;
        case kOpenSelected:
            // Only the address row is opened; other accepted rows are not addresses and reach no
            // browser.
            window.Command("openSelectedUrl")->trigger();
            // Rows that are no address never reach the browser, refused or not.
            QCOMPARE(window.browser.opened,
                     acts && text == QLatin1String(kAddressRow) ? QList<QUrl>{QUrl(text)} : QList<QUrl>{});
            // Opening never changes the field.
            QCOMPARE(window.url->text(), QStringLiteral("typed by the user"));
            break;
        case kCopySelected:
            window.Command("copySelectedUrl")->trigger();
            // Accepted rows replace the clipboard's "before" with their own bytes.
            QCOMPARE(ClipboardBytes(), acts ? text.toUtf8() : QByteArray("before"));
            break;
        default:
            QFAIL("unknown command");
        }
        // Ends any run that check-selected started.
        window.dialog->StopChecks();
    }

    void WithoutASelectionOnlyTheWholeListCommandsAct()
    {
        Window window;
        // No row is selected.
        window.Fill({std::string(kLinksHeading), kAddressRow});
        window.url->setText(QStringLiteral("typed"));
        SetClipboard("before");
        window.Command("checkSelectedUrl")->trigger();
        window.Command("openSelectedUrl")->trigger();
        window.Command("copySelectedUrl")->trigger();
        QCOMPARE(window.url->text(), QStringLiteral("typed"));
        QVERIFY(window.fake.Addresses().isEmpty());
        QVERIFY(window.browser.opened.isEmpty());
        QCOMPARE(ClipboardBytes(), QByteArray("before"));
        window.Command("copyAllLinks")->trigger();
        // Copy All writes every row followed by a tab and a line feed.
        QCOMPARE(ClipboardBytes(), QByteArray("Links Detected:\t\nhttp://127.0.0.1:9/page.html\t\n"));
    }

    void OpeningWithoutAProgramToOpenItSaysSo()
    {
        // The offscreen platform opens nothing, as a desktop without a browser would.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QSKIP("needs a platform that cannot open addresses");
        }
        Window window;
        // Removes any handler set for http, so opening goes to the platform, which cannot open it
        // here.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        window.Fill({kAddressRow});
        window.results->selectRow(0);
        window.Command("openSelectedUrl")->trigger();
        // The message names the address and asks whether a browser is installed.
        QCOMPARE(window.prompts.messages,
                 QStringList{QStringLiteral("No program could open %1. Is a web browser installed?")
                                 .arg(QLatin1String(kAddressRow))});
    }

    void RowBytesReachTheCheckAndTheBrowserUnchanged()
    {
        // The row holds the byte E9 on its own, which is not valid UTF-8.
        const std::string row = "http://127.0.0.1:9/caf\xe9.html";
        Window window;
        window.Fill({row});
        window.results->selectRow(0);
        window.Command("openSelectedUrl")->trigger();
        QCOMPARE(window.browser.opened.size(), 1);
        // The browser gets the byte percent-encoded as %E9 rather than a replacement character.
        QCOMPARE(window.browser.opened.constFirst().toEncoded(),
                 QByteArray("http://127.0.0.1:9/caf%E9.html"));
        window.Command("checkSelectedUrl")->trigger();
        // The runner receives the very same bytes, compared as std::string.
        QTRY_COMPARE(window.fake.RawAddresses(), std::vector<std::string>{row});
        window.dialog->StopChecks();
    }

    void CopyAllPutsTheListsBytesOnTheClipboard()
    {
        Window window;
        window.Fill({std::string(kLinksHeading),
                     "http://127.0.0.1:9/caf\xe9",
                     std::string(kSeparator),
                     std::string(kImagesHeading),
                     "http://127.0.0.1:9/a.gif"});
        window.Command("copyAllLinks")->trigger();
        // The non-UTF-8 byte is copied unchanged, and the separator row gives a line holding only
        // a tab.
        QCOMPARE(ClipboardBytes(),
                 QByteArray("Links Detected:\t\nhttp://127.0.0.1:9/caf\xe9\t\n\t\nImages Detected:\t\n"
                            "http://127.0.0.1:9/a.gif\t\n"));
        // An empty list puts an empty text on the clipboard.
        window.Fill({});
        window.Command("copyAllLinks")->trigger();
        QCOMPARE(ClipboardBytes(), QByteArray());
    }

    void SavesTheListUnderTheChosenName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A name without an extension gets .txt; a name ending in .txt or any other extension is
        // kept.
        QTest::newRow("no extension") << "links"
                                      << "links.txt";
        QTest::newRow("txt") << "links.txt"
                             << "links.txt";
        QTest::newRow("other extension kept") << "links.csv"
                                              << "links.csv";
    }

    void SavesTheListUnderTheChosenName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A longer file already there is replaced entirely.
        {
            QFile old(folder.filePath(written));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A 4096-byte file of x waits at the target name, so the case can see that the save
            // truncates it.
            old.write(QByteArray(4096, 'x'));
        }
        Window window;
        window.Fill({std::string(kLinksHeading), kAddressRow});
        // The prompts answer the file dialog with this path.
        window.prompts.fileNames = {folder.filePath(chosen)};
        const QString before = QDir::currentPath();
        window.Command("saveAllLinks")->trigger();
        QCOMPARE(window.prompts.fileDialogs, 1);
        QVERIFY(window.prompts.messages.isEmpty());
        // Exactly the list's text, with no leftover x.
        QCOMPARE(ReadFile(folder.filePath(written)),
                 QByteArray("Links Detected:\t\nhttp://127.0.0.1:9/page.html\t\n"));
        // Hidden files are included, so any temporary or backup file left beside it fails the
        // case.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        // Saving must not change the working directory.
        QCOMPARE(QDir::currentPath(), before);
    }

    void SavesTheListAsCsvWithEachRowsState()
    {
        QTemporaryDir folder;
        Window window;
        ui::ResultsListModel& model = window.Model();
        const auto check = model.BeginCheck();
        // Five rows: a heading, three addresses and a separator. The first address holds a comma
        // to test quoting.
        model.AppendRow(check, std::string(kLinksHeading), RowKind::Heading);
        model.AppendRow(check, "http://127.0.0.1:9/a,b", RowKind::Address);
        model.AppendRow(check, "http://127.0.0.1:9/moved", RowKind::Address);
        model.AppendRow(check, "http://127.0.0.1:9/waiting", RowKind::Address);
        model.AppendRow(check, std::string(kSeparator), RowKind::Separator);
        std::vector<ui::RowVerdict> verdicts;
        // Row 1 is broken with 404. Row 2 is alive, with a reason holding quotes and a line break,
        // and a final address. Row 3 gets no verdict.
        verdicts.push_back({1, ProbeState::Broken, QStringLiteral("404"), 404, "404 Not Found", {}});
        verdicts.push_back({2,
                            ProbeState::Alive,
                            QStringLiteral("200"),
                            200,
                            "200 OK: \"fine\"\nreally",
                            "http://127.0.0.1:9/new"});
        // All verdicts are set in one call under the same check handle.
        model.SetRowStates(check, std::move(verdicts));
        model.FinishCheck(check);

        window.prompts.fileNames = {folder.filePath(QStringLiteral("links"))};
        // CSV is chosen as the format, so the file gets .csv.
        window.prompts.formats = {ui::ListFormat::Csv};
        window.Command("saveAllLinks")->trigger();
        QVERIFY(window.prompts.messages.isEmpty());
        const QByteArray bytes = ReadFile(folder.filePath(QStringLiteral("links.csv")));
        // Checked on its own because ParseCsv drops a last record that lacks CRLF.
        QVERIFY(bytes.endsWith("\r\n"));
        // A header row comes first, then one record per row. Alive shows as ok and a row without a
        // verdict as pending; headings and the separator have an empty state. The comma, quotes
        // and line break come back intact.
        QCOMPARE(ParseCsv(bytes),
                 (QList<QStringList>{
                     {"address", "kind", "state", "status", "reason", "final_address"},
                     {"Links Detected:", "heading", "", "", "", ""},
                     {"http://127.0.0.1:9/a,b", "address", "broken", "404", "404 Not Found", ""},
                     {"http://127.0.0.1:9/moved",
                      "address",
                      "ok",
                      "200",
                      "200 OK: \"fine\"\nreally",
                      "http://127.0.0.1:9/new"},
                     {"http://127.0.0.1:9/waiting", "address", "pending", "", "", ""},
                     {"", "separator", "", "", "", ""},
                 }));

        // Copy keeps the text it always put on the clipboard.
        window.Command("copyAllLinks")->trigger();
        // Copy still gives the tab text, not CSV.
        QVERIFY(ClipboardBytes().startsWith("Links Detected:\t\nhttp://127.0.0.1:9/a,b\t\n"));
    }

    void OnlyHttpAndHttpsAddressesAreChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("checked");
        QTest::newRow("ftp") << "ftp://x" << false;
        QTest::newRow("file") << "file:///x" << false;
        QTest::newRow("mailto") << "mailto:x" << false;
        // A host with a port and an address without a scheme are accepted and passed on as typed.
        QTest::newRow("host and port") << "localhost:8080" << true;
        QTest::newRow("https") << "https://127.0.0.1:9/" << true;
        QTest::newRow("no scheme") << "server/docs/" << true;
    }

    void OnlyHttpAndHttpsAddressesAreChecked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, checked);
        Window window;
        window.Fill({std::string(kLinksHeading), kAddressRow});
        window.url->setText(typed);
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        if (checked) {
            QTRY_COMPARE(window.fake.Addresses(), QStringList{typed});
            QVERIFY(window.prompts.messages.isEmpty());
            window.dialog->StopChecks();
            return;
        }
        // A refused scheme gives one message and, unlike a blank field, leaves the list as it was.
        QCOMPARE(window.prompts.messages, QStringList{"Only http and https addresses can be checked."});
        QVERIFY(!window.dialog->IsCheckRunning());
        // A short wait gives a run that started anyway time to record its address.
        QTest::qWait(20);
        QVERIFY(window.fake.Addresses().isEmpty());
        QCOMPARE(window.Rows(), (QStringList{"Links Detected:", kAddressRow}));
    }

    void ChecksWithTheCommandLinesDefaultsAndAnAddressGivenAtStart()
    {
        Window window;
        // An address given at start goes into the field and is checked at once.
        window.dialog->CheckAddress(QStringLiteral("http://127.0.0.1:9/start.html"));
        QCOMPARE(window.url->text(), QStringLiteral("http://127.0.0.1:9/start.html"));
        QTRY_COMPARE(window.fake.Addresses(), QStringList{"http://127.0.0.1:9/start.html"});
        // With no options set, the run gets 16 jobs.
        QCOMPARE(window.fake.jobs.load(), 16);
        window.dialog->StopChecks();
    }

    void ResizingGivesTheListTheExtraRoom()
    {
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        auto* progress = window.dialog->findChild<QLabel*>(QStringLiteral("progressText"));
        const QRect list = window.results->geometry();
        const QRect field = window.url->geometry();
        const QRect button = window.checkSiteLinks->geometry();
        const QRect line = progress->geometry();
        const int column = window.results->columnWidth(0);

        // Grows the window by 200 by 150.
        window.dialog->resize(window.dialog->size() + QSize(200, 150));
        // The list takes all of the growth and keeps its top-left corner.
        QTRY_COMPARE(window.results->size(), list.size() + QSize(200, 150));
        QCOMPARE(window.results->pos(), list.topLeft());
        QCOMPARE(window.url->geometry(), field);
        QCOMPARE(window.checkSiteLinks->geometry(), button);
        // The progress line moves down by the added height and widens by the added width.
        QCOMPARE(progress->geometry(), line.translated(0, 150).adjusted(0, 0, 200, 0));
        // The single column widens with the list.
        QCOMPARE(window.results->columnWidth(0), column + 200);
        // Never below the template's size.
        window.dialog->resize(100, 100);
        // Shrinking below the starting size stops there, so the list is back at its first size.
        QCOMPARE(window.results->size(), list.size());

        // Maximised, the list has the extra room of the screen.
        window.dialog->showMaximized();
        QTRY_VERIFY(window.dialog->isMaximized());
        // Maximising is asynchronous; a width above the minimum means the new size has arrived.
        QTRY_VERIFY(window.dialog->width() > window.dialog->minimumWidth());
        // The list grows by exactly the window's excess over its minimum size.
        QCOMPARE(window.results->size(),
                 list.size() + (window.dialog->size() - window.dialog->minimumSize()));
        QCOMPARE(window.url->geometry(), field);
    }

    void CancelledSaveWritesNothing()
    {
        QTemporaryDir folder;
        Window window;
        // No file name is queued in the prompts. The case expects one file dialog, no message and
        // no file written.
        window.Fill({kAddressRow});
        const QString before = QDir::currentPath();
        window.Command("saveAllLinks")->trigger();
        QCOMPARE(window.prompts.fileDialogs, 1);
        QVERIFY(window.prompts.messages.isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(QDir::currentPath(), before);
    }

    void FailedSaveNamesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("where");
        // Three ways a save fails: a missing folder, a file where a folder should be, and a folder
        // without write permission.
        QTest::newRow("missing folder") << "missing/links.txt";
        QTest::newRow("folder is a file") << "plain-file/links.txt";
        QTest::newRow("read-only folder") << "read-only/links.txt";
    }

    void FailedSaveNamesTheFileAndTheReason()
    {
        QFETCH(QString, where);
        QTemporaryDir folder;
        {
            QFile plain(folder.filePath(QStringLiteral("plain-file")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("read-only")));
        // The owner may read and enter the folder but not write to it.
        QFile::setPermissions(folder.filePath(QStringLiteral("read-only")),
                              QFile::ReadOwner | QFile::ExeOwner);
        // The superuser ignores permission bits, so the read-only case cannot fail for it.
        if (where.startsWith(QLatin1String("read-only")) && geteuid() == 0) {
            QSKIP("a read-only folder does not stop the superuser");
        }
        Window window;
        window.Fill({kAddressRow});
        const QString path = folder.filePath(where);
        window.prompts.fileNames = {path};
        const QString before = QDir::currentPath();
        window.Command("saveAllLinks")->trigger();
        QCOMPARE(window.prompts.messages.size(), 1);
        const QString message = window.prompts.messages.constFirst();
        // The message names the file with native separators.
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // The reason follows the file's name.
        QVERIFY2(message.section(QDir::toNativeSeparators(path), 1).trimmed().size() > 1,
                 qPrintable(message));
        // The failed save creates nothing.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir::currentPath(), before);
        // Write permission is given back so the temporary folder can be removed with its contents.
        QFile::setPermissions(folder.filePath(QStringLiteral("read-only")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void RightClicksOpenTheirMenus()
    {
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        // A right-click inside the table's viewport opens the results menu.
        window.RightClick(window.results->viewport(), QPoint(20, 10));
        QMenu* menu = window.dialog->ResultsMenu();
        QTRY_VERIFY(menu->isVisible());
        QStringList items;
        // Separators become "-" and other items objectName plus text, so one comparison checks
        // order, names and labels.
        for (const QAction* action : menu->actions()) {
            items.append(action->isSeparator()
                             ? QStringLiteral("-")
                             : action->objectName() + QStringLiteral(": ") + action->text());
        }
        QCOMPARE(items,
                 (QStringList{"checkSelectedUrl: Check Selected URL...",
                              "checkBrokenAgain: Check Broken Links Again",
                              "-",
                              "openSelectedUrl: Open Selected URL...",
                              "-",
                              "copySelectedUrl: Copy Selected URL...",
                              "copyAllLinks: Copy All Links...",
                              "-",
                              "saveAllLinks: Save All Links to File...",
                              "-",
                              "showBrokenOnly: Show Broken Only",
                              "-",
                              "close: Close"}));
        menu->hide();

        // Outside the list: the About command.
        window.RightClick(window.dialog->findChild<QLabel*>(QStringLiteral("productName")), QPoint(2, 2));
        // The background menu exists only when the dialog has about text.
        QMenu* background = window.dialog->BackgroundMenu();
        QVERIFY(background != nullptr);
        QTRY_VERIFY(background->isVisible());
        QCOMPARE(background->actions().size(), 1);
        QCOMPARE(background->actions().constFirst()->text(), QStringLiteral("&About Quorvane..."));
        background->hide();
    }

    void CloseCommandAndEscapeCloseTheWindow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }

    void CloseCommandAndEscapeCloseTheWindow()
    {
        QFETCH(bool, escape);
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        if (escape) {
            // Escape with nothing running closes the window as Close does; both end as Rejected.
            QTest::keyClick(window.dialog, Qt::Key_Escape);
        } else {
            window.Command("close")->trigger();
        }
        QVERIFY(!window.dialog->isVisible());
        QCOMPARE(window.dialog->result(), int(QDialog::Rejected));
    }

    void FixedAddressesOpenInTheBrowser()
    {
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        // Four clicks; productName and description lead to the same address.
        QTest::mouseClick(window.dialog->findChild<QPushButton*>(QStringLiteral("downloadNow")),
                          Qt::LeftButton);
        QTest::mouseClick(window.dialog->findChild<QLabel*>(QStringLiteral("banner")), Qt::LeftButton);
        QTest::mouseClick(window.dialog->findChild<QLabel*>(QStringLiteral("productName")), Qt::LeftButton);
        QTest::mouseClick(window.dialog->findChild<QLabel*>(QStringLiteral("description")), Qt::LeftButton);
        QCOMPARE(window.browser.opened,
                 (QList<QUrl>{QUrl(Q(res::kProductPageAddress)),
                              QUrl(Q(res::kBannerAddress)),
                              QUrl(Q(res::kLinkAddress)),
                              QUrl(Q(res::kLinkAddress))}));
        // The product page address carries a utm_source query field.
        QVERIFY(
            window.browser.opened.constFirst().query().contains(QStringLiteral("utm_source=Quorvane_APP")));
    }

    void F1AndTheBackgroundMenuOpenTheAboutBox()
    {
        Window window;
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        QStringList seen;
        // Collects the modal's title and the text of every label in it.
        const auto look = [&seen](QWidget* modal) {
            seen.append(modal->windowTitle());
            for (const QLabel* label : modal->findChildren<QLabel*>()) {
                seen.append(label->text());
            }
        };
        // The hook is set before F1 opens the About box.
        test::WhenModalShown(look);
        QTest::keyClick(window.dialog, Qt::Key_F1);
        QVERIFY(seen.contains(QStringLiteral("About Quorvane")));
        // The version label is built from kVersionShort.
        QVERIFY(seen.contains(QStringLiteral("Quorvane Version %1").arg(QString::fromLatin1(kVersionShort))));

        seen.clear();
        // Set again for the background menu's path.
        test::WhenModalShown(look);
        window.dialog->BackgroundMenu()->actions().constFirst()->trigger();
        QVERIFY(seen.contains(QStringLiteral("About Quorvane")));
        // The main window is still visible after the box closes.
        QVERIFY(window.dialog->isVisible());
    }

    void NoAboutCommandWithoutItsText()
    {
        const QString empty;
        Window window(&empty);
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        // With empty about text there is no background menu at all.
        QVERIFY(window.dialog->BackgroundMenu() == nullptr);
        bool opened = false;
        test::WhenModalShown([&opened](QWidget*) { opened = true; });
        QTest::keyClick(window.dialog, Qt::Key_F1);
        window.RightClick(window.dialog->findChild<QLabel*>(QStringLiteral("productName")), QPoint(2, 2));
        // Gives anything that would open 50 ms to appear.
        QTest::qWait(50);
        QVERIFY(!opened);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void ANewCheckSupersedesTheRunningOne()
    {
        Window window;
        // The first run writes two rows and turns on the wait cursor.
        window.fake.rows = {std::string(kLinksHeading), kAddressRow};
        window.fake.busy = true;
        window.dialog->show();
        window.url->setText(QStringLiteral("first.example"));
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        QTRY_COMPARE(window.fake.started.load(), 1);
        QTRY_COMPARE(window.Rows(), (QStringList{"Links Detected:", kAddressRow}));
        // The first run's BeginWaitCursor shows up as an application override cursor.
        QTRY_VERIFY(QApplication::overrideCursor() != nullptr);

        window.fake.rows = {std::string(kImagesHeading)};
        window.url->setText(QStringLiteral("second.example"));
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        // The first run is stopped and a second one started.
        QTRY_COMPARE(window.fake.stopped.load(), 1);
        QTRY_COMPARE(window.fake.started.load(), 2);
        QTRY_COMPARE(window.Rows(), QStringList{"Images Detected:"});
        // Each run received its own address, in order.
        QCOMPARE(window.fake.Addresses(), (QStringList{"first.example", "second.example"}));
        // The first check's late writes and its wait cursor are gone with it.
        QTest::qWait(20);
        // The first run wrote after it was stopped; those writes must not show.
        QCOMPARE(window.Rows(), QStringList{"Images Detected:"});
        QVERIFY(window.dialog->IsCheckRunning());

        // Closing stops the second run at once, as the plain QCOMPARE shows, and the override
        // cursor is gone.
        window.dialog->close();
        QCOMPARE(window.fake.stopped.load(), 2);
        QVERIFY(!window.dialog->IsCheckRunning());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void ClosingOrDestroyingTheWindowStopsAndJoinsTheCheck_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }

    void ClosingOrDestroyingTheWindowStopsAndJoinsTheCheck()
    {
        QFETCH(bool, destroy);
        // On the heap, so the destroyed case can delete the dialog early while the rest of Window
        // lives on.
        auto window = std::make_unique<Window>();
        window->fake.rows = {std::string(kLinksHeading), kAddressRow};
        window->dialog->show();
        QTest::mouseClick(window->checkSiteLinks, Qt::LeftButton);
        QTRY_COMPARE(window->fake.started.load(), 1);
        // The reference stays valid, since fake lives in window until the end of the case.
        FakeCheck& fake = window->fake;
        if (destroy) {
            // Deleting the dialog stops and joins the run before delete returns, so the count is
            // already 1. The nullptr makes Window's later delete do nothing.
            delete window->dialog;
            window->dialog = nullptr;
            QCOMPARE(fake.stopped.load(), 1);
        } else {
            window->dialog->close();
            // Closing also joins at once, before the next line runs.
            QCOMPARE(fake.stopped.load(), 1);
            QVERIFY(!window->dialog->IsCheckRunning());
        }
        // Queued writes of the stopped check find nothing to touch.
        QTest::qWait(20);
    }

    void ClosingStopsARealCheckWaitingOnAServer()
    {
        test::LoopbackServer server;
        // The stalled route keeps the request waiting.
        server.RouteStall("/stall.html");
        Window window;
        // A real check, so the stop must reach a request blocked on the server.
        window.dialog->SetCheckRunner(nullptr);
        window.dialog->show();
        window.url->setText(Q(server.Url("/stall.html")));
        QTest::mouseClick(window.checkSiteLinks, Qt::LeftButton);
        // The request has reached the server before the window closes.
        QTRY_COMPARE(server.Hits("/stall.html"), 1);
        QElapsedTimer closing;
        closing.start();
        window.dialog->close();
        // Far below the 30 s a silent server would otherwise take.
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
        // Once closed, no run is left and no wait cursor remains.
        QVERIFY(!window.dialog->IsCheckRunning());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Released only after the timing, so the stall could not end the check on its own.
        server.ReleaseStalls();
    }
};

// The moc include after it supplies the meta-object code for the Q_OBJECT class defined in this
// .cpp.
QUORVANE_GUI_TEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
