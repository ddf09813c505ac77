/*
 * Loads the window's resources and checks them against fixed expectations. The list-image strip is
 * cut into 16 x 15 pictures whose mask-colour pixels turn transparent. The banner, application
 * icon and hand cursor have set sizes, and the pictures are pixel-doubled at a scale factor of
 * two. The single desktop entry passes on its opened address. The results menu and the string
 * table hold fixed commands and texts.
 */
#include "GuiTestSupport.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/Strings.h"

#include "ui/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace quorvane;

// The resources as the window sees them: the pictures loaded from res/images, the results menu and
// the string table.
class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void StripHoldsFivePicturesWithTealTransparent()
    {
        const QImage strip(ui::kListImageStripPath);
        // 87 columns give room for five 16-pixel pictures in columns 0 to 79, with seven padding
        // columns after them.
        QCOMPARE(strip.size(), QSize(87, 15));
        // Columns 80 to 86 hold only the background.
        for (int x = 80; x < 87; ++x) {
            for (int y = 0; y < 15; ++y) {
                // RGB_MASK drops the alpha byte, so only the colour is compared, whatever alpha
                // the loaded file carries.
                QCOMPARE(strip.pixel(x, y) & RGB_MASK, ui::kListImageMaskColour & RGB_MASK);
            }
        }
        const auto pictures = ui::LoadListImages();
        for (int index = 0; index < ui::kListImageCount; ++index) {
            const QImage picture = pictures[static_cast<std::size_t>(index)].toImage();
            QCOMPARE(picture.size(), QSize(16, 15));
            int transparent = 0;
            int opaque = 0;
            for (int y = 0; y < 15; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const bool teal =
                        (strip.pixel(index * 16 + x, y) & RGB_MASK) == (ui::kListImageMaskColour & RGB_MASK);
                    // A strip pixel in the mask colour must become fully transparent, and every
                    // other pixel fully opaque, with no partial alpha.
                    QCOMPARE(qAlpha(picture.pixel(x, y)), teal ? 0 : 255);
                    ++(teal ? transparent : opaque);
                }
            }
            // Each picture needs both kinds of pixel, so a blank picture or an unmasked one fails.
            // The index in the message names which picture failed.
            QVERIFY2(transparent > 0 && opaque > 0, qPrintable(QString::number(index)));
        }
    }

    void PicturesHaveTheirSizes()
    {
        QCOMPARE(ui::LoadBanner().size(), QSize(612, 107));
        QCOMPARE(ui::LoadAppIconPixmap(32).size(), QSize(32, 32));
        QCOMPARE(ui::LoadAppIconPixmap(16).size(), QSize(16, 16));
        // availableSizes lists the sizes the icon holds, so both 32 and 16 must be present in it.
        const QList<QSize> sizes = ui::LoadAppIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(16, 16)));
    }

    void PicturesStaySharpAtAScaleFactorOfTwo()
    {
        // Each row picture comes at twice the size, marked so that it takes the same room, and is
        // the plain one with each pixel made a 2 x 2 block.
        const auto plain = ui::LoadListImages(1.0);
        const auto doubled = ui::LoadListImages(2.0);
        for (std::size_t index = 0; index < plain.size(); ++index) {
            QCOMPARE(doubled[index].devicePixelRatio(), 2.0);
            QCOMPARE(doubled[index].size(), QSize(32, 30));
            QCOMPARE(doubled[index].deviceIndependentSize().toSize(), plain[index].size());
            const QImage small = plain[index].toImage();
            const QImage large = doubled[index].toImage();
            for (int y = 0; y < large.height(); ++y) {
                for (int x = 0; x < large.width(); ++x) {
                    // Integer division maps each large pixel to its source, so (5, 3) reads small
                    // (2, 1). Any smoothing in the doubling would make this comparison fail.
                    QCOMPARE(large.pixel(x, y), small.pixel(x / 2, y / 2));
                }
            }
        }
        const QPixmap banner = ui::LoadBanner(2.0);
        // The banner's pixel size is twice 612 x 107, while its device-independent size stays at
        // the plain size.
        QCOMPARE(banner.size(), QSize(1224, 214));
        QCOMPARE(banner.deviceIndependentSize().toSize(), QSize(612, 107));
        const QIcon icon = ui::LoadAppIcon();
        // At ratio 2 the icon yields a pixmap twice the requested logical size. At ratio 1 it
        // yields the requested size.
        QCOMPARE(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
        QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        QCOMPARE(icon.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));
        QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    }

    void DesktopEntryPassesTheAddressItIsOpenedWith()
    {
        // This reads the source tree rather than the built resources, and exactly one .desktop
        // file must sit in res.
        const QDir res(QStringLiteral(QUORVANE_SOURCE_DIR "/res"));
        const QStringList entries = res.entryList({QStringLiteral("*.desktop")}, QDir::Files);
        QCOMPARE(entries.size(), 1);
        QFile entry(res.filePath(entries.constFirst()));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
        // Lines are compared whole, so the Exec line must match exactly, with %u standing for the
        // address the program is opened with.
        QVERIFY(lines.contains(QStringLiteral("Exec=quorvane %u")));
    }

    void HandCursorPointsWithItsFingertip()
    {
        const QCursor hand = ui::LoadHandCursor();
        QCOMPARE(hand.shape(), Qt::BitmapCursor);
        // The hot spot is column 5 of the top row, where the fingertip must be opaque.
        QCOMPARE(hand.hotSpot(), QPoint(5, 0));
        const QImage picture = hand.pixmap().toImage();
        QCOMPARE(picture.size(), QSize(32, 32));
        // The hot spot is on the hand, not on the transparent background.
        QCOMPARE(qAlpha(picture.pixel(5, 0)), 255);
    }

    void ContextMenuAndAboutString()
    {
        QList<int> commands;
        QStringList texts;
        for (const res::MenuItem& item : res::ResultsMenu()) {
            commands.append(item.command);
            // The text is built from its data and size, so it need not end in a null.
            texts.append(QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
        }
        // Each entry with command 0 has empty text, which is how the separators appear in the
        // menu.
        QCOMPARE(commands, (QList<int>{32771, 32776, 0, 32775, 0, 32772, 32773, 0, 32774, 0, 32777, 0, 2}));
        QCOMPARE(texts,
                 (QStringList{"Check Selected URL...",
                              "Check Broken Links Again",
                              "",
                              "Open Selected URL...",
                              "",
                              "Copy Selected URL...",
                              "Copy All Links...",
                              "",
                              "Save All Links to File...",
                              "",
                              "Show Broken Only",
                              "",
                              "Close"}));
        QCOMPARE(res::LoadString(res::kAboutCommandTextId), std::string_view("&About Quorvane..."));
        // An id with no entry in the table gives an empty string rather than failing.
        QVERIFY(res::LoadString(12345).empty());
    }
};

QUORVANE_GUI_TEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
