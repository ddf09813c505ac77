#pragma once

#include <QString>

class QWidget;

namespace quorvane::ui {

// The file formats the list is saved in.
enum class ListFormat
{
    Text, // each row's text, a tab and a line feed
    Csv,  // address, kind, state, status, reason and final address of each row
};

// A file name the user chose and the format chosen with it.
struct SaveChoice
{
    QString path;
    ListFormat format = ListFormat::Text;
};

// The questions and messages the window puts to the user. The window asks through this seam, so
// that tests can answer without a modal box or file dialog.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A message box with the program's name as caption, a warning icon and an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The save dialog for text and CSV files, which confirms replacing an existing file. The chosen
    // full path and format; the path is empty when the user cancelled.
    virtual SaveChoice AskSaveFileName(QWidget* parent) = 0;
};

// The desktop's message box and file dialog.
class DesktopPrompts final : public Prompts
{
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    SaveChoice AskSaveFileName(QWidget* parent) override;
};

} // namespace quorvane::ui
