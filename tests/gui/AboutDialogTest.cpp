/*
 * Window tests of the About box: its title, text lines and two link labels, its fixed size and
 * single 32 by 32 picture, that each text label is shown whole inside the box, that both link
 * labels open the program's link address while the box stays open, and that OK accepts while
 * Escape rejects. Each test builds its own dialog, and those that click show it and wait until it
 * is exposed first.
 */
#include "ui/AboutDialog.h"

#include "GuiTestSupport.h"
#include "res/Site.h"

#include "net/Version.h"
#include "ui/HyperlinkLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quorvane;

class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void ShowsVersionAndTheMakersLines()
    {
        ui::AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvane"));
        QStringList texts;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        // Both the line built from kVersionShort and the fixed version line must be present, so
        // the two must agree.
        QVERIFY(
            texts.contains(QStringLiteral("Quorvane Version %1").arg(QString::fromLatin1(kVersionShort))));
        QVERIFY(texts.contains(QStringLiteral("Quorvane Version 1.3.1")));
        auto* webAddress = about.findChild<ui::HyperlinkLabel*>(QStringLiteral("webAddress"));
        auto* notice = about.findChild<ui::HyperlinkLabel*>(QStringLiteral("notice"));
        QVERIFY(webAddress != nullptr && notice != nullptr);
        QCOMPARE(webAddress->text(), QStringLiteral("www.quorvane.example"));
        QVERIFY(notice->text().contains(QStringLiteral("Copyright")));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QList<QSize> pictures;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                pictures.append(label->pixmap().size());
            }
        }
        QCOMPARE(pictures, QList<QSize>{QSize(32, 32)});
    }

    void EveryLineFitsInTheBox()
    {
        ui::AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                continue;
            }
            // A label narrower than its size hint would cut its text off; pictures are skipped
            // since they take their picture's size.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->text()));
        }
    }

    void BothLabelsOpenTheLinkAddressAndTheBoxStaysOpen()
    {
        // Made before the dialog, so its URL handlers are in place for the clicks and are removed
        // only after the dialog is gone.
        test::UrlRecorder browser;
        ui::AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.findChild<ui::HyperlinkLabel*>(QStringLiteral("webAddress")), Qt::LeftButton);
        QTest::mouseClick(about.findChild<ui::HyperlinkLabel*>(QStringLiteral("notice")), Qt::LeftButton);
        const QUrl link(
            QString::fromUtf8(res::kLinkAddress.data(), static_cast<qsizetype>(res::kLinkAddress.size())));
        QCOMPARE(browser.opened, (QList<QUrl>{link, link}));
        QVERIFY(about.isVisible());
    }

    void OkAndEscapeClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << false;
        QTest::newRow("Escape") << true;
    }

    void OkAndEscapeClose()
    {
        QFETCH(bool, escape);
        ui::AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        if (escape) {
            QTest::keyClick(&about, Qt::Key_Escape);
        } else {
            QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        }
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }
};

QUORVANE_GUI_TEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
