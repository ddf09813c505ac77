#pragma once

#include "ui/Prompts.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;

namespace quorvane::test {

// Answers the window's questions without showing anything: hands out the file names queued
// by the test (empty means "cancelled") with the formats queued beside them (text when none is),
// and records every message.
class RecordingPrompts final : public ui::Prompts
{
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    ui::SaveChoice AskSaveFileName(QWidget* parent) override;

    QStringList fileNames;
    QList<ui::ListFormat> formats;
    QStringList messages;
    int fileDialogs = 0;
};

// Takes the addresses the program hands to the desktop's browser, for every web and mail scheme,
// so that no browser starts. Registered for as long as it lives.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder();
    ~UrlRecorder() override;
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url);
};

// Runs `action` on the next modal dialog once it is shown, then closes it.
void WhenModalShown(std::function<void(QWidget*)> action);

// The common start of every window test program: no proxy, libcurl set up before any thread,
// the pictures registered.
int RunGuiTest(int argc, char** argv, QObject& test);

} // namespace quorvane::test

#define QUORVANE_GUI_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestClass test;                                                                                      \
        return quorvane::test::RunGuiTest(argc, argv, test);                                                 \
    }
