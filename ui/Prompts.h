#pragma once

#include <QString>

class QWidget;

namespace quorvane::ui {

// The questions and messages the window puts to the user. The window asks through this seam, so
// that tests can answer without a modal box or file dialog.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A message box with the program's name as caption, a warning icon and an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The save dialog for text files, which confirms replacing an existing file. The chosen full
    // path, or empty when the user cancelled.
    virtual QString AskSaveFileName(QWidget* parent) = 0;
};

// The desktop's message box and file dialog.
class DesktopPrompts final : public Prompts
{
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    QString AskSaveFileName(QWidget* parent) override;
};

} // namespace quorvane::ui
