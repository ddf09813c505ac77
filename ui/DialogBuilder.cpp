/*
 * Turns a resource dialog template into a Qt dialog. Build takes the template font, measures its
 * base units, sets the window flags, title and size, then creates each control through a bound
 * factory or a default widget of its class, configures it and chains the tab order. Positions and
 * sizes go from dialog units to pixels through MeasureBaseUnits and ToPixels, so the layout
 * follows the font. Bind calls must come before Build, which looks the factories up by control id.
 */
#include "ui/DialogBuilder.h"

#include "res/ResourceIds.h"

#include "ui/Pictures.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <limits>

namespace quorvane::ui {
namespace {

using res::ControlClass;

// True only when every bit of `bits` is set in `style`, so a mask of several bits needs all of
// them.
bool Has(std::uint32_t style, std::uint32_t bits)
{
    return (style & bits) == bits;
}

// Rounds like the desktop's multiply-then-divide.
int Scale(int value, int numerator, int denominator)
{
    // Multiplies in 64 bits so that value times numerator cannot overflow an int.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Rounds half away from zero: Scale(5, 7, 4) is (35 + 2) / 4 = 9, and Scale(-5, 7, 4) is (-35
    // - 2) / 4 = -9.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Only the application icon and banner ids have pictures; any other id yields a null pixmap, which
// leaves the control's rectangle as the template gave it.
QPixmap PictureOf(const res::ControlTemplate& control)
{
    if (control.imageId == res::kAppIconId) {
        return LoadAppIconPixmap(32);
    }
    if (control.imageId == res::kBannerBitmapId) {
        return LoadBanner();
    }
    return {};
}

QWidget* MakeDefault(const res::ControlTemplate& control, QWidget* parent)
{
    switch (control.controlClass) {
    case ControlClass::Static:
        return new QLabel(parent);
    case ControlClass::Button:
        // A button styled as a group box becomes a titled frame rather than a push button.
        if (Has(control.style, res::kGroupBox)) {
            return new QGroupBox(parent);
        }
        return new QPushButton(parent);
    case ControlClass::Edit:
        return new QLineEdit(parent);
    case ControlClass::ListView:
        return new QTableView(parent);
    case ControlClass::Progress:
        return new QProgressBar(parent);
    }
    // A class with no case above gets a plain widget.
    return new QWidget(parent);
}

// Puts the template's text, picture and behaviour on a widget made for it; returns its pixel rectangle.
QRect Configure(const res::ControlTemplate& control, QWidget& widget, QRect rect)
{
    // The template text is UTF-8 bytes with an explicit length, so it needs no terminating zero.
    const QString text = QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        // Plain text keeps markup-like characters in template text from being rendered as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        if (Has(control.style, res::kIcon) || Has(control.style, res::kBitmap)) {
            const QPixmap picture = PictureOf(control);
            label->setPixmap(picture);
            if (Has(control.style, res::kSunken)) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setLineWidth(1);
            }
            // A picture control takes the size of its picture.
            if (!picture.isNull()) {
                // frameWidth is one side's width; doubling it gives what the frame adds to each
                // dimension.
                const int frame = 2 * label->frameWidth();
                rect.setSize(picture.deviceIndependentSize().toSize() + QSize(frame, frame));
            }
        } else {
            label->setText(text);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        group->setTitle(text);
    } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        button->setText(text);
        // Set on every button, so a button without the default style is explicitly not the
        // dialog's default; in a QDialog, Enter presses the default button.
        button->setDefault(Has(control.style, res::kDefaultPushButton));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        // Lifts QLineEdit's default limit of 32767 characters so long addresses are not cut.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setText(text);
        edit->setAlignment(Qt::AlignLeft);
    } else if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
        bar->setTextVisible(false);
        // A range of 0 to 0 makes Qt draw the busy indicator instead of a fill level.
        bar->setRange(0, 0);
    } else if (auto* list = qobject_cast<QTableView*>(&widget)) {
        // Only report-style lists show column headings; row numbers are never shown.
        list->horizontalHeader()->setVisible(Has(control.style, res::kReport));
        list->verticalHeader()->setVisible(false);
        list->setSelectionMode(Has(control.style, res::kSingleSelection)
                                   ? QAbstractItemView::SingleSelection
                                   : QAbstractItemView::ExtendedSelection);
        if (Has(control.style, res::kShowSelectionAlways)) {
            // Keep the selection as visible when the list is not focused.
            QPalette palette = list->palette();
            palette.setColor(QPalette::Inactive,
                             QPalette::Highlight,
                             palette.color(QPalette::Active, QPalette::Highlight));
            palette.setColor(QPalette::Inactive,
                             QPalette::HighlightedText,
                             palette.color(QPalette::Active, QPalette::HighlightedText));
            list->setPalette(palette);
        }
    }

    // Tab stops take focus by Tab and by click; labels, progress bars and group boxes take none;
    // every other control takes it only by click.
    if (Has(control.style, res::kTabStop)) {
        widget.setFocusPolicy(Qt::StrongFocus);
    } else if (control.controlClass == ControlClass::Static ||
               control.controlClass == ControlClass::Progress || Has(control.style, res::kGroupBox)) {
        widget.setFocusPolicy(Qt::NoFocus);
    } else {
        widget.setFocusPolicy(Qt::ClickFocus);
    }
    // A control without the visible bit starts hidden.
    widget.setVisible(Has(control.style, res::kVisible));
    return rect;
}

Qt::WindowFlags FlagsOf(const res::DialogTemplate& dialogTemplate)
{
    // A window with a taskbar button of its own is a top-level window; other dialogs stay
    // dialogs of their owner.
    Qt::WindowFlags flags = Has(dialogTemplate.style, res::kAppWindow) ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint drops the platform's default title-bar buttons, so only the hints added
    // below appear.
    flags |= Qt::CustomizeWindowHint;
    if (Has(dialogTemplate.style, res::kCaption)) {
        flags |= Qt::WindowTitleHint;
    }
    if (Has(dialogTemplate.style, res::kSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (Has(dialogTemplate.style, res::kMinimizeBox)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (Has(dialogTemplate.style, res::kMaximizeBox)) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

} // namespace

DialogBaseUnits MeasureBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int lettersWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // lettersWidth / 26 is twice the average width of the 52 letters, and adding 1 before halving
    // rounds it: letters 338 pixels wide give 338 / 26 = 13, then (13 + 1) / 2 = 7.
    return {(lettersWidth / 26 + 1) / 2, metrics.height()};
}

QRect ToPixels(const res::DialogRect& rect, DialogBaseUnits units)
{
    // A dialog unit is a quarter of cx across and an eighth of cy down: x = 10 with cx = 7 gives
    // Scale(10, 7, 4) = (70 + 2) / 4 = 18 pixels.
    return {Scale(rect.x, units.cx, 4),
            Scale(rect.y, units.cy, 8),
            Scale(rect.width, units.cx, 4),
            Scale(rect.height, units.cy, 8)};
}

QFont TemplateFont(const res::DialogTemplate& dialogTemplate)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Only the size comes from the template; the family is the desktop's general font.
    font.setPointSize(dialogTemplate.fontPointSize);
    return font;
}

std::vector<BuiltControl> DialogBuilder::Build(const res::DialogTemplate& dialogTemplate,
                                               QDialog& dialog) const
{
    const QFont font = TemplateFont(dialogTemplate);
    const DialogBaseUnits units = MeasureBaseUnits(font);
    // Set before the dialog is shown, since changing the flags of a shown window hides it in Qt.
    dialog.setWindowFlags(FlagsOf(dialogTemplate));
    dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption.data(),
                                            static_cast<qsizetype>(dialogTemplate.caption.size())));
    // Controls inherit this font, so their text is measured in the same font as the units their
    // geometry was computed from.
    dialog.setFont(font);
    const QSize size = ToPixels(dialogTemplate.rect, units).size();
    if (Has(dialogTemplate.style, res::kThickFrame)) {
        // The template's size is where the window starts and the least it may be, as far as the
        // screen has room for it.
        const QScreen* screen = dialog.screen();
        // Without a screen the room is the template size itself, so bounding by it changes
        // nothing.
        const QSize room = screen != nullptr ? screen->availableSize() : size;
        const QSize start = size.boundedTo(room);
        dialog.setMinimumSize(start);
        dialog.resize(start);
    } else {
        // Without a thick frame the window cannot be resized at all.
        dialog.setFixedSize(size);
    }

    std::vector<BuiltControl> controls;
    controls.reserve(dialogTemplate.controls.size());
    QWidget* previousTabStop = nullptr;
    for (const res::ControlTemplate& control : dialogTemplate.controls) {
        // A bound id uses its factory, which also stores the widget in the bound member; any other
        // control gets a default widget of its class.
        const auto factory = m_factories.find(control.id);
        QWidget* widget =
            factory != m_factories.end() ? factory->second(&dialog) : MakeDefault(control, &dialog);
        // Configure may replace the rectangle's size with its picture's size, so the geometry
        // comes from its result.
        widget->setGeometry(Configure(control, *widget, ToPixels(control.rect, units)));
        if (Has(control.style, res::kTabStop)) {
            // Each tab stop is chained after the previous one; the first gets no setTabOrder call.
            if (previousTabStop != nullptr) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        }
        // One entry per control, in template order.
        controls.push_back({control.id, widget});
    }
    return controls;
}

} // namespace quorvane::ui
