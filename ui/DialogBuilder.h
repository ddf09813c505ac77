#pragma once

#include "res/DialogTemplates.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QDialog;
class QWidget;

namespace quorvane::ui {

// The dialog font's base units in pixels: its average character width and its height.
struct DialogBaseUnits
{
    int cx = 0;
    int cy = 0;
};

// Measured as the desktop measures them: the average width of the 52 Latin letters, rounded, and
// the font's height.
DialogBaseUnits MeasureBaseUnits(const QFont& font);

// Dialog units to pixels: x and width times cx / 4, y and height times cy / 8, rounded.
QRect ToPixels(const res::DialogRect& rect, DialogBaseUnits units);

// The font a template names: the desktop's general font family at the template's point size.
QFont TemplateFont(const res::DialogTemplate& dialogTemplate);

// One control as built: its identifier in the template and the widget made for it.
struct BuiltControl
{
    int id = 0;
    QWidget* widget = nullptr;
};

// Builds a dialog's window and controls from its template. The dialog binds each control it works
// with to a typed member: the builder makes that control of the member's type, names it, and sets
// its text, picture, place and focus as for any other.
class DialogBuilder
{
public:
    // Makes control `id` a new `Widget` named `objectName` and stores it in `widget` when built.
    template <class Widget> void Bind(int id, const QString& objectName, Widget*& widget)
    {
        m_factories[id] = [objectName, &widget](QWidget* parent) {
            widget = new Widget(parent);
            widget->setObjectName(objectName);
            return widget;
        };
    }

    // Sets the caption, font, fixed size and window buttons of `dialog` and creates its controls
    // in template order, which is also the tab order. Returns the controls in that order.
    std::vector<BuiltControl> Build(const res::DialogTemplate& dialogTemplate, QDialog& dialog) const;

private:
    std::map<int, std::function<QWidget*(QWidget* parent)>> m_factories;
};

} // namespace quorvane::ui
