#pragma once

#include <QDialog>

class QPushButton;

namespace quorvane::ui {

class HyperlinkLabel;

// The About box: icon, version, the maker's copyright line and web address (both clickable), OK.
// Built anew each time it is opened.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

private:
    // Widens the lines that do not fit and the box around them.
    void FitTexts();

    HyperlinkLabel* m_webAddress = nullptr;
    HyperlinkLabel* m_notice = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace quorvane::ui
