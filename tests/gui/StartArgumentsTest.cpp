/*
 * Runs ParseStartArguments over a table of command lines, each beginning with the program name,
 * and compares the resulting action and address. It also requires an error message to be present
 * exactly when the action is Error. A second test checks that the usage text names the optional
 * address and the help option.
 */
#include "ui/StartArguments.h"

#include "GuiTestSupport.h"

#include <QTest>

using namespace quorvane;
using Action = ui::StartArguments::Action;

class StartArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void ReadsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("address");
        // With no arguments the window opens and the address is empty.
        QTest::newRow("nothing") << QStringList{"quorvane"} << int(Action::OpenWindow) << QString();
        QTest::newRow("an address") << QStringList{"quorvane", "https://127.0.0.1:9/a?b=c"}
                                    << int(Action::OpenWindow) << "https://127.0.0.1:9/a?b=c";
        QTest::newRow("help") << QStringList{"quorvane", "--help"} << int(Action::Help) << QString();
        // Help takes priority over an address that follows it, and the address is not kept.
        QTest::newRow("help before an address")
            << QStringList{"quorvane", "-h", "x.example"} << int(Action::Help) << QString();
        // The platform option and its value are accepted without error, and help is still chosen.
        QTest::newRow("help among options only Qt knows")
            << QStringList{"quorvane", "-platform", "offscreen", "--help"} << int(Action::Help) << QString();
        QTest::newRow("version") << QStringList{"quorvane", "--version"} << int(Action::Version) << QString();
        QTest::newRow("short version") << QStringList{"quorvane", "-v"} << int(Action::Version) << QString();
        // More than one address is an error, and no address is kept.
        QTest::newRow("two addresses")
            << QStringList{"quorvane", "a.example", "b.example"} << int(Action::Error) << QString();
        QTest::newRow("unknown option")
            << QStringList{"quorvane", "--colour"} << int(Action::Error) << QString();
    }

    void ReadsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, address);
        const ui::StartArguments start = ui::ParseStartArguments(arguments);
        // Actions are compared as ints because the data column stores them as ints.
        QCOMPARE(int(start.action), action);
        QCOMPARE(start.address, address);
        // The error text is non-empty exactly for the Error action.
        QCOMPARE(start.error.isEmpty(), action != int(Action::Error));
    }

    void UsageNamesTheAddressArgument()
    {
        const QString usage = ui::StartUsage();
        QVERIFY2(usage.contains(QStringLiteral("[ADDRESS]")), qPrintable(usage));
        QVERIFY(usage.contains(QStringLiteral("--help")));
    }
};

QUORVANE_GUI_TEST_MAIN(StartArgumentsTest)
#include "StartArgumentsTest.moc"
