/*
 * Window tests of the two clickable controls: HyperlinkLabel's look (underlined, pure blue text in
 * active and inactive palettes, a bitmap hand cursor, no focus) and that a left press anywhere on
 * it opens its address, and BannerImage, which opens the banner address. A UrlRecorder catches the
 * opened addresses in each clicking test.
 */
#include "GuiTestSupport.h"
#include "res/Site.h"

#include "ui/BannerImage.h"
#include "ui/HyperlinkLabel.h"
#include "ui/Pictures.h"

#include <QTest>

using namespace quorvane;

namespace {

QUrl Address(std::string_view text)
{
    // Built with the explicit size, because a string_view need not end in a null byte.
    return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace

class LinkControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void LabelIsBlueUnderlinedWithTheHand()
    {
        QWidget window;
        // Owned by the window through its parent, so no delete is needed.
        auto* label = new ui::HyperlinkLabel(&window);
        label->setText(QStringLiteral("Velmora"));
        QVERIFY(label->font().underline());
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(label->palette().color(group, QPalette::WindowText), QColor(0, 0, 255));
        }
        QCOMPARE(label->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(label->cursor().hotSpot(), ui::kHandCursorHotSpot);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void LeftButtonAnywhereOnTheLabelOpensTheLinkAddress_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::newRow("on the text") << QPoint(3, 5);
        QTest::newRow("right of the text") << QPoint(390, 5);
    }

    void LeftButtonAnywhereOnTheLabelOpensTheLinkAddress()
    {
        QFETCH(QPoint, where);
        test::UrlRecorder browser;
        QWidget window;
        auto* label = new ui::HyperlinkLabel(&window);
        label->setText(QStringLiteral("Velmora"));
        label->setGeometry(0, 0, 400, 14);
        window.show();
        // A right click must open nothing; the left button opens on the press, and the release
        // adds no second opening.
        QTest::mouseClick(label, Qt::RightButton, {}, where);
        QVERIFY(browser.opened.isEmpty());
        QTest::mousePress(label, Qt::LeftButton, {}, where);
        QCOMPARE(browser.opened, QList<QUrl>{Address(res::kLinkAddress)});
        QTest::mouseRelease(label, Qt::LeftButton, {}, where);
        QCOMPARE(browser.opened.size(), 1);
    }

    void LabelWithoutAddressOpensItsOwnTextAndKeepsIt()
    {
        test::UrlRecorder browser;
        QWidget window;
        auto* label = new ui::HyperlinkLabel(&window);
        label->setText(QStringLiteral("http://127.0.0.1:9/shown"));
        // With its address cleared the label opens the text it showed; after setText changes the
        // text, both the second click and Address() still give the earlier text.
        label->SetAddress(QString());
        label->setGeometry(0, 0, 200, 14);
        window.show();
        QTest::mouseClick(label, Qt::LeftButton);
        label->setText(QStringLiteral("changed"));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(browser.opened,
                 (QList<QUrl>{QUrl("http://127.0.0.1:9/shown"), QUrl("http://127.0.0.1:9/shown")}));
        QCOMPARE(label->Address(), QStringLiteral("http://127.0.0.1:9/shown"));
    }

    void BannerOpensTheBannerAddress()
    {
        test::UrlRecorder browser;
        QWidget window;
        auto* banner = new ui::BannerImage(&window);
        banner->setPixmap(ui::LoadBanner());
        banner->setGeometry(0, 0, 612, 107);
        window.show();
        QCOMPARE(banner->cursor().hotSpot(), ui::kHandCursorHotSpot);
        QCOMPARE(banner->focusPolicy(), Qt::NoFocus);
        // A click near the far corner shows that the whole 612 by 107 area responds, not just its
        // middle.
        QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(600, 100));
        QCOMPARE(browser.opened, QList<QUrl>{Address(res::kBannerAddress)});
    }
};

QUORVANE_GUI_TEST_MAIN(LinkControlsTest)
#include "LinkControlsTest.moc"
