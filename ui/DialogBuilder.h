#pragma once

#include "res/DialogTemplates.h"

#include <QFont>
#include <QRect>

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

// The dynamic property that carries a built control's identifier.
inline constexpr const char* kControlIdProperty = "controlId";

// The control built for identifier `id` inside `dialog`, or null; the first one for -1.
QWidget* FindControl(const QWidget& dialog, int id);

// Builds a dialog's window and controls from its template. A dialog may have a control made by
// a factory of its own (a clickable label, say); the builder then sets the text, picture, place
// and focus of that widget as for any other.
class DialogBuilder
{
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    void Replace(int id, Factory factory);

    // Sets the caption, font, fixed size and window buttons of `dialog` and creates its controls
    // in template order, which is also the tab order. Returns the controls in that order.
    std::vector<QWidget*> Build(const res::DialogTemplate& dialogTemplate, QDialog& dialog) const;

private:
    std::map<int, Factory> m_factories;
};

} // namespace quorvane::ui
