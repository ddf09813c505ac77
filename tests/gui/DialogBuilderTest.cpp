/*
 * Tests that DialogBuilder turns a dialog template into Qt widgets on a given QDialog: one control
 * per template entry, in template order, each with the expected class, text, tab stop and place,
 * the places converted from dialog units through the font's base units. The tables below hold the
 * expected controls of the main window and the About box, and the helpers map between identifiers
 * and built widgets. Further tests cover the unit conversion itself, both windows' sizes and
 * flags, the tab order, and Bind, which hands a typed pointer the control built for an identifier.
 */
#include "ui/DialogBuilder.h"

#include "GuiTestSupport.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

#include "ui/HyperlinkLabel.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace quorvane;

namespace {

// An id of -1 marks controls the template gives no identifier, rect is in dialog units, and
// tabStop means the widget takes Qt::StrongFocus.
struct ExpectedControl
{
    int id;
    const char* className;
    const char* text; // null: not checked (pictures, the maker's own lines)
    res::DialogRect rect;
    bool tabStop;
};

// The control tables of the two dialogs, in template order.
const ExpectedControl kMainControls[] = {
    {1001, "QLabel", nullptr, {7, 7, 409, 69}, false},
    {-1, "QGroupBox", "Remote Site Information", {7, 100, 410, 35}, false},
    {1006, "QPushButton", "Check Site Links", {333, 113, 79, 16}, true},
    {-1, "QLabel", "URL:", {16, 116, 18, 8}, false},
    {1021, "QLineEdit", "", {37, 114, 288, 14}, true},
    {1022, "QLabel", "Velmora", {156, 76, 111, 8}, false},
    {1023, "QLabel", nullptr, {10, 87, 334, 8}, false},
    {1024, "QPushButton", "Download Now!", {347, 77, 65, 20}, true},
    {1025, "QTableView", nullptr, {7, 138, 410, 216}, true},
    {1026, "QLabel", "", {7, 358, 334, 9}, false},
    {1027, "QProgressBar", nullptr, {347, 358, 70, 9}, false},
};

const ExpectedControl kAboutControls[] = {
    {-1, "QLabel", nullptr, {11, 17, 20, 20}, false},
    {-1, "QLabel", "Quorvane Version 1.3.1", {40, 16, 119, 8}, false},
    {1019, "QLabel", nullptr, {40, 31, 119, 8}, false},
    {1, "QPushButton", "OK", {178, 7, 50, 14}, true},
    {1020, "QLabel", nullptr, {40, 46, 117, 8}, false},
};

// The control built for `id`; the first one for an identifier that several controls share.
QWidget* ControlOf(const std::vector<ui::BuiltControl>& controls, int id)
{
    const auto found = std::find_if(
        controls.begin(), controls.end(), [id](const ui::BuiltControl& control) { return control.id == id; });
    return found != controls.end() ? found->widget : nullptr;
}

// The identifier `widget` was built for, or 0 when it is no control of the template.
int IdOf(const std::vector<ui::BuiltControl>& controls, const QWidget* widget)
{
    const auto found =
        std::find_if(controls.begin(), controls.end(), [widget](const ui::BuiltControl& control) {
            return control.widget == widget;
        });
    // Since unnumbered controls carry -1, a 0 here means only "not built from the template", which
    // the tab-order walk uses to skip inner widgets that belong to no template entry.
    return found != controls.end() ? found->id : 0;
}

// The visible text of the four kinds of control that have one; an empty string for anything else,
// such as a table or a progress bar.
QString TextOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        return button->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    return {};
}

} // namespace

class DialogBuilderTest : public QObject
{
    Q_OBJECT

private slots:
    void BuildsEveryControlInTemplateOrder_data()
    {
        QTest::addColumn<int>("dialogId");
        QTest::newRow("main window 102") << res::kMainDialogId;
        QTest::newRow("About box 100") << res::kAboutDialogId;
    }

    void BuildsEveryControlInTemplateOrder()
    {
        QFETCH(int, dialogId);
        const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialogId);
        QVERIFY(dialogTemplate != nullptr);
        // The main table is wrapped so both arms of the conditional share the span type; the About
        // table converts to it implicitly.
        const std::span<const ExpectedControl> expected =
            dialogId == res::kMainDialogId ? std::span<const ExpectedControl>(kMainControls) : kAboutControls;

        QDialog dialog;
        const std::vector<ui::BuiltControl> controls = ui::DialogBuilder().Build(*dialogTemplate, dialog);
        // Measured after Build, so the conversion uses the font the builder left on the dialog.
        const ui::DialogBaseUnits units = ui::MeasureBaseUnits(dialog.font());
        // Comparing the counts first keeps the indexed loop from reading past the built list.
        QCOMPARE(controls.size(), expected.size());
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const ExpectedControl& control = expected[index];
            QWidget* widget = controls[index].widget;
            const QString where = QStringLiteral("control %1 (id %2)").arg(index + 1).arg(control.id);
            QVERIFY2(controls[index].id == control.id, qPrintable(where));
            QVERIFY2(widget->parentWidget() == &dialog, qPrintable(where));
            QVERIFY2(widget->inherits(control.className), qPrintable(where));
            if (control.text != nullptr) {
                QCOMPARE(TextOf(widget), QString::fromUtf8(control.text));
            }
            QCOMPARE(widget->focusPolicy() == Qt::StrongFocus, control.tabStop);
            // Pictures take the size of their picture; everything else its template rectangle.
            const QRect pixels = ui::ToPixels(control.rect, units);
            QCOMPARE(widget->pos(), pixels.topLeft());
            // Every label whose text is unchecked is treated as a picture and only its position is
            // compared; other controls without checked text, such as the table, still have their
            // size compared.
            if (control.text != nullptr || control.className != QByteArray("QLabel")) {
                QCOMPARE(widget->size(), pixels.size());
            }
        }
    }

    void ConvertsDialogUnitsWithTheFontsBaseUnits_data()
    {
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");
        // The rows fit x·cx/4 and y·cy/8 rounded to nearest: 7·6/4 = 10.5 → 11, 138·13/8 = 224.25
        // → 224, 410·6/4 = 615, 216·13/8 = 351; in the wide row 333·7/4 = 582.75 → 583 and 79·7/4
        // = 138.25 → 138.
        QTest::newRow("classic 6 x 13") << 6 << 13 << QRect(7, 138, 410, 216) << QRect(11, 224, 615, 351);
        QTest::newRow("wide 7 x 16") << 7 << 16 << QRect(333, 113, 79, 16) << QRect(583, 226, 138, 32);
        QTest::newRow("zero") << 6 << 13 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
    }

    void ConvertsDialogUnitsWithTheFontsBaseUnits()
    {
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        const QRect converted =
            ui::ToPixels({units.x(), units.y(), units.width(), units.height()}, ui::DialogBaseUnits{cx, cy});
        QCOMPARE(converted, pixels);
    }

    void MainWindowResizesFromItsTemplateSizeAndTheAboutBoxDoesNot()
    {
        QDialog dialog;
        ui::DialogBuilder().Build(res::MainDialogTemplate(), dialog);
        const ui::DialogBaseUnits units = ui::MeasureBaseUnits(dialog.font());
        QVERIFY(units.cx > 0 && units.cy > 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorvane"));
        const QSize templateSize = ui::ToPixels({0, 0, 424, 372}, units).size();
        // The main window opens at its template size of 424 by 372 units, shrunk to the screen's
        // available area; it may grow but not shrink below that.
        QCOMPARE(dialog.size(), templateSize.boundedTo(dialog.screen()->availableSize()));
        QCOMPARE(dialog.minimumSize(), dialog.size());
        QVERIFY(dialog.maximumWidth() > dialog.width() && dialog.maximumHeight() > dialog.height());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        // The font size is checked because every pixel size above is derived from the font.
        QCOMPARE(dialog.font().pointSize(), 8);

        QDialog about;
        ui::DialogBuilder().Build(res::AboutDialogTemplate(), about);
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void TabOrderIsTemplateOrder()
    {
        QDialog dialog;
        const std::vector<ui::BuiltControl> controls =
            ui::DialogBuilder().Build(res::MainDialogTemplate(), dialog);
        QList<int> order;
        QWidget* widget = ControlOf(controls, res::kCheckSiteLinksControl);
        // Walks the focus chain from Check Site Links, passing over widgets without tab focus and
        // widgets not built from the template, and records four stops; the do-while moves at least
        // one widget each time, so the start is not counted twice.
        for (int step = 0; step < 4; ++step) {
            order.append(IdOf(controls, widget));
            do {
                widget = widget->nextInFocusChain();
            } while (widget->focusPolicy() != Qt::StrongFocus || IdOf(controls, widget) == 0);
        }
        QCOMPARE(order, (QList<int>{1006, 1021, 1024, 1025}));
        auto* check = qobject_cast<QPushButton*>(ControlOf(controls, res::kCheckSiteLinksControl));
        // Check Site Links is the default button, so Enter presses it; Download Now is not.
        QVERIFY(check->isDefault());
        QVERIFY(!qobject_cast<QPushButton*>(ControlOf(controls, res::kDownloadNowControl))->isDefault());
    }

    void BoundControlIsOfItsMembersTypeWithTheTemplatesTextAndPlace()
    {
        QDialog dialog;
        ui::DialogBuilder builder;
        ui::HyperlinkLabel* productName = nullptr;
        QPushButton* downloadNow = nullptr;
        // Bind takes a pointer by reference and an object name; Build fills the pointer with the
        // control made for that identifier, created as the pointer's type, so the product name
        // becomes a HyperlinkLabel though its entry is a QLabel.
        builder.Bind(res::kProductNameControl, QStringLiteral("productName"), productName);
        builder.Bind(res::kDownloadNowControl, QStringLiteral("downloadNow"), downloadNow);
        const std::vector<ui::BuiltControl> controls = builder.Build(res::MainDialogTemplate(), dialog);
        QVERIFY(productName != nullptr && downloadNow != nullptr);
        QCOMPARE(ControlOf(controls, res::kProductNameControl), productName);
        QCOMPARE(ControlOf(controls, res::kDownloadNowControl), downloadNow);
        QCOMPARE(productName->objectName(), QStringLiteral("productName"));
        QCOMPARE(downloadNow->objectName(), QStringLiteral("downloadNow"));
        QCOMPARE(productName->text(), QStringLiteral("Velmora"));
        QCOMPARE(downloadNow->text(), QStringLiteral("Download Now!"));
        const ui::DialogBaseUnits units = ui::MeasureBaseUnits(dialog.font());
        QCOMPARE(productName->geometry(), ui::ToPixels({156, 76, 111, 8}, units));
        QCOMPARE(downloadNow->geometry(), ui::ToPixels({347, 77, 65, 20}, units));
    }
};

QUORVANE_GUI_TEST_MAIN(DialogBuilderTest)
#include "DialogBuilderTest.moc"
